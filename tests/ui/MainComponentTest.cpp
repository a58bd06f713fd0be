/*
 * Drives the window's main component through the application state it was built on: a test changes
 * fields of `state`, calls broadcast(), then finds children by type or caption and reads their
 * bounds, visibility or pixels. Clicks are made by calling a control's onClick directly, and
 * pages, products and deep links are also opened through the component's own methods. The expected
 * layout numbers assume a window of 1240 x 820 unless a test resizes it. Table tests run their
 * cases on one component, so what a case leaves behind is the start of the next. The snapshot
 * tests write pictures and a JSON map to a folder and read them back.
 */
#include "StateFixture.h"
#include "TestClock.h"
#include "UiProbe.h"
#include "ui/look/Palette.h"
#include "ui/main/MainComponent.h"

#include <map>

#include <gtest/gtest.h>

namespace velm::ui
{
using test::findButton;
using test::findChild;

namespace
{
/** The mean difference per channel between `part` and the rows of `whole` from `top` on. */
double differenceBetween (const juce::Image& part, const juce::Image& whole, int top)
{
    // Samples every third pixel of every third row, which is enough for a mean. `part` sets the
    // range, so `whole` has to reach at least `top` plus the height of `part`.
    double sum = 0;
    int count = 0;

    for (int y = 0; y < part.getHeight(); y += 3)
    {
        for (int x = 0; x < part.getWidth(); x += 3)
        {
            auto a = part.getPixelAt (x, y);
            auto b = whole.getPixelAt (x, y + top);
            sum += std::abs (a.getRed() - b.getRed()) + std::abs (a.getGreen() - b.getGreen())
                   + std::abs (a.getBlue() - b.getBlue()) + std::abs (a.getAlpha() - b.getAlpha());
            // Four channels were added for this pixel, so the result is per channel: a single
            // sample that is 8 off in red alone gives 8 / 4 = 2.
            count += 4;
        }
    }

    // With no samples the sum is 0 and the divisor 1, so an empty `part` counts as no difference.
    return sum / juce::jmax (count, 1);
}

// The helpers search the component tree again at each call, so they hold no pointers across a
// change of page. Those that return a reference or bounds need the child to exist; shownPage() may
// return null.
class MainComponentTest : public test::StateFixture
{
protected:
    juce::Rectangle<int> headerBounds() { return findChild<HeaderBar> (main)->getBounds(); }
    NoticeStrip& strip() { return *findChild<NoticeStrip> (main); }
    ProductPanel& panel() { return *findChild<ProductPanel> (main); }

    /** The product the panel shows while it is not closing; empty otherwise. */
    juce::String openSlug() { return panel().isClosing() ? juce::String() : panel().shownSlug(); }
    juce::Viewport& viewport() { return *findChild<juce::Viewport> (main); }
    juce::Component* shownPage() { return viewport().getViewedComponent(); }

    /** Signed in, owning every one of these catalogue products. */
    void ownProducts (const juce::StringArray& slugs)
    {
        // Appends to the catalogue and the library without clearing them, so a second call with
        // the same slugs would list them twice. The one broadcast comes after both lists and the
        // flag are filled, so the window never lays out a half-filled library.
        signIn();

        for (auto& slug : slugs)
        {
            state.manifest.products.push_back (product (slug));
            state.library.items.push_back ({ slug, "owned", true });
        }

        state.hasLibrary = true;
        broadcast();
    }

    juce::File shotsFolder() const
    {
        // Two levels deep on purpose of the last test, which puts a plain file at the parent,
        // "shots", to make this folder impossible to create.
        return juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("shots/nested");
    }

    // Holds on to the fixture's state, which belongs to the base class and is therefore built
    // before this member and destroyed after it.
    MainComponent main { state };
};
} // namespace

TEST_F (MainComponentTest, TheNoticeStripSitsAboveTheHeaderOnlyWhileThereIsANotice)
{
    // `shownText` is both the text expected in the strip and, by being empty or not, whether the
    // strip is expected to show at all.
    struct Case
    {
        const char* name;
        const char* notice;
        Connectivity connectivity;
        bool signingIn;
        juce::String shownText;
        bool highlighted;
    };

    // The strip falls back to this text during a sign-in, but only when the state has no notice of
    // its own.
    const juce::String waiting = "Finish signing in in your browser. Orvo Velm is waiting.";
    // Offline is shown in the plain colour, while Unavailable and OutOfDate are highlighted. The
    // last case follows one with a visible strip, so it checks that the strip goes away again and
    // the header moves back up.
    const Case cases[] = {
        { "no notice", "", Connectivity::Online, false, "", false },
        { "offline", AppState::offlineNotice, Connectivity::Offline, false, AppState::offlineNotice, false },
        { "unavailable warns", AppState::unavailableNotice, Connectivity::Unavailable, false,
          AppState::unavailableNotice, true },
        { "out of date warns", AppState::outOfDateNotice, Connectivity::OutOfDate, false, AppState::outOfDateNotice,
          true },
        { "waiting for the browser", "", Connectivity::Online, true, waiting, false },
        { "a notice wins over the wait", AppState::offlineNotice, Connectivity::Offline, true,
          AppState::offlineNotice, false },
        { "back to none", "", Connectivity::Online, false, "", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // All three fields are set in every pass, so nothing of the previous case survives into
        // this one.
        state.notice = c.notice;
        state.connectivity = c.connectivity;
        state.signingIn = c.signingIn;
        broadcast();

        auto shown = c.shownText.isNotEmpty();
        EXPECT_EQ (strip().getText(), c.shownText);
        EXPECT_EQ (strip().isVisible(), shown);
        // The strip takes 30 px and the header 64, so the viewport starts at 64 without a notice
        // and at 30 + 64 = 94 with one.
        EXPECT_EQ (headerBounds(), juce::Rectangle<int> (0, shown ? 30 : 0, 1240, 64));
        EXPECT_EQ (viewport().getY(), shown ? 94 : 64);

        auto picture = main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f);

        if (shown)
        {
            EXPECT_EQ (strip().getBounds(), juce::Rectangle<int> (0, 0, 1240, 30));
            // The point is near the left edge of the 30 px strip, where its background colour can
            // be read.
            EXPECT_EQ (picture.getPixelAt (4, 10), c.highlighted ? Palette::paperWarm : Palette::paper);
        }
    }
}

TEST_F (MainComponentTest, TheCanvasHasASoftAmberLightLeftOfCentre)
{
    auto picture = main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f);

    // Below the header the empty page lets the canvas show.
    auto lit = picture.getPixelAt (223, 70);
    // Near the bottom right corner the light has faded out completely, so the colour must equal
    // the canvas exactly and not just come close.
    auto plain = picture.getPixelAt (1230, 800);

    EXPECT_EQ (plain, Palette::canvas);
    // Amber over the canvas raises red and lowers blue. Only the direction is checked, so the
    // strength of the light may change without breaking the test.
    EXPECT_GT (lit.getRed(), Palette::canvas.getRed());
    EXPECT_LT (lit.getBlue(), Palette::canvas.getBlue());
}

TEST_F (MainComponentTest, PagesAreSizedByTheirTable)
{
    main.setSize (1240, 400); // a viewport of 336 px, lower than most pages

    struct Case
    {
        const char* name;
        Page page;
        int height;
        bool scrolls;
    };

    // The library and the staff console take the viewport's height, 400 - 64 = 336, and never need
    // the bar. The other three have heights of their own, here all above 336, so they scroll.
    const Case cases[] = {
        { "library fills the view", Page::Library, 336, false },
        { "empty downloads", Page::Downloads, 452, true },
        { "settings", Page::Settings, 690, true },
        { "beta with no products is one row", Page::Beta, 902, true },
        { "staff console fills the view", Page::Admin, 336, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        main.showPage (c.page);
        ASSERT_NE (shownPage(), nullptr);
        EXPECT_EQ (main.getCurrentPage(), c.page);
        // When the page is taller than the viewport, the vertical bar takes 10 of the 1240 px and
        // leaves a width of 1230.
        EXPECT_EQ (shownPage()->getHeight(), c.height);
        // The page takes the width that the vertical bar leaves.
        EXPECT_EQ (shownPage()->getWidth(), c.scrolls ? 1230 : 1240);
        EXPECT_TRUE (shownPage()->isVisible());
    }

    main.showPage (Page::Downloads);

    // Three queued downloads raise the page from the 452 px of its empty state to 502, once the
    // broadcast has made it lay out again.
    for (auto slug : { "a", "b", "c" })
        state.downloads.enqueue (product (slug), true);

    broadcast();
    EXPECT_EQ (shownPage()->getHeight(), 502);

    // The viewport is now 820 - 64 = 756 px high, more than the 502 the page needs. The page
    // stretches to fill it, the bar goes and the full width comes back.
    main.setSize (1240, 820);
    EXPECT_EQ (shownPage()->getHeight(), 756);
    EXPECT_EQ (shownPage()->getWidth(), 1240);
}

TEST_F (MainComponentTest, ShowingAPageAttachesItAloneAndMarksItsTab)
{
    auto& header = *findChild<HeaderBar> (main);

    main.showPage (Page::Settings);
    // Kept across the next switch and read again afterwards, which relies on a page staying alive
    // when another one takes its place in the viewport.
    auto* settingsPage = shownPage();
    EXPECT_TRUE (findButton (header, "Settings")->isSelected());
    EXPECT_FALSE (findButton (header, "Library")->isSelected());

    main.showPage (Page::Downloads);
    EXPECT_NE (shownPage(), settingsPage);
    // Being replaced in the viewport is not enough: the page left behind must also be hidden.
    EXPECT_FALSE (settingsPage->isVisible());
    EXPECT_TRUE (findButton (header, "Downloads")->isSelected());

    // A tab or the account control navigates through the header.
    findButton (header, "Settings")->onClick();
    EXPECT_EQ (main.getCurrentPage(), Page::Settings);
    findChild<HeaderBar::Account> (header)->onClick();
    EXPECT_EQ (main.getCurrentPage(), Page::Settings);
    findButton (header, "Library")->onClick();
    EXPECT_EQ (main.getCurrentPage(), Page::Library);

    // A value outside the enumeration shows the library.
    main.showPage (static_cast<Page> (9));
    // Compares the component in the viewport itself, not just the page number, so a number without
    // a matching view would fail here.
    EXPECT_EQ (shownPage(), dynamic_cast<juce::Component*> (findChild<LibraryView> (main)));
}

TEST_F (MainComponentTest, TheProductPanelOpensBelowTheHeaderAndClosesWithAPageSwitch)
{
    // Sets the time the panel's animation works with, so the test can jump past a transition
    // instead of waiting for it.
    test::TestClock clock;
    state.manifest.products.push_back (product ("velm-verb"));
    main.openProduct ("velm-verb");
    EXPECT_EQ (panel().shownSlug(), "velm-verb");
    EXPECT_TRUE (panel().isVisible());
    // The panel covers all that is left below the header: 820 - 64 = 756 px.
    EXPECT_EQ (panel().getBounds(), juce::Rectangle<int> (0, 64, 1240, 756));

    // Moves time on and lets the opening finish first, so the page switch below starts the closing
    // from a panel that is fully open, at 1000 ms.
    clock.setMs (1000.0);
    panel().animate();
    main.showPage (Page::Downloads);
    // Right after the switch the panel is still there and on its way out; it keeps its product
    // until the animation ends.
    EXPECT_TRUE (panel().isClosing());

    // The panel animates itself out, then lets the product go.
    clock.setMs (1280.0);
    panel().animate();
    // 280 ms after the start of the closing, one animation step is enough to finish it: the slug
    // is cleared and the panel hidden together.
    EXPECT_TRUE (panel().shownSlug().isEmpty());
    EXPECT_FALSE (panel().isVisible());

    // With a notice the header moves down, and the panel with it.
    state.notice = AppState::offlineNotice;
    broadcast();
    // Checked while the panel is hidden: its bounds follow the layout anyway, here 30 px lower and
    // so 820 - 94 = 726 px high.
    EXPECT_EQ (panel().getBounds(), juce::Rectangle<int> (0, 94, 1240, 726));

    // Marketing actions of kind "open" come through the state.
    state.manifest.products.push_back (product ("velm-comp"));
    Marketing::Action open { "open", "velm-comp", {}, {} };
    // Nothing is called on the window here. The state passes the action on and the window opens
    // the product by itself, without a broadcast from the test.
    state.performMarketing (open, "inbox");
    EXPECT_EQ (panel().shownSlug(), "velm-comp");
}

TEST_F (MainComponentTest, BetaAndAdminFollowTheAccountsRights)
{
    auto& header = *findChild<HeaderBar> (main);

    struct Case
    {
        const char* name;
        bool signedIn;
        bool tester;
        bool staff;
    };

    // The last case leaves both rights set with nobody signed in, so a tab that looked at the
    // right alone would wrongly show.
    const Case cases[] = {
        { "signed out", false, false, false },
        { "signed in", true, false, false },
        { "tester", true, true, false },
        { "staff", true, false, true },
        { "staff tester", true, true, true },
        { "signed out with stale rights", false, true, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Starts every case from the same signed-out state, whatever the previous one left.
        signOut();

        if (c.signedIn)
            signIn();

        // Both rights are written after the sign-in or sign-out, so they hold exactly the values
        // of the case when the broadcast goes out.
        state.betaSlugs = c.tester ? std::vector<juce::String> { "velm-next" } : std::vector<juce::String> {};
        state.account.admin = c.staff;
        broadcast();

        // A tab needs the sign-in and its own right: "staff" shows Admin but not Beta, "staff
        // tester" shows both. The lookup finds hidden buttons too, which is what makes the false
        // cases readable.
        EXPECT_EQ (findButton (header, "Beta")->isVisible(), c.signedIn && c.tester);
        EXPECT_EQ (findButton (header, "Admin")->isVisible(), c.signedIn && c.staff);
        EXPECT_EQ (findButton (header, "Sign in")->isVisible(), ! c.signedIn);
        EXPECT_EQ (findChild<HeaderBar::Account> (header)->isVisible(), c.signedIn);
    }
}

TEST_F (MainComponentTest, LosingTheRightLeavesThePage)
{
    struct Case
    {
        const char* name;
        Page page;
        // A function, because the right is lost in different ways: by an emptied list, a cleared
        // flag or a sign-out.
        std::function<void()> loseRight;
    };

    const Case cases[] = {
        { "no more beta products", Page::Beta, [this] { state.betaSlugs.clear(); } },
        { "signed out of the beta page", Page::Beta, [this] { signOut(); } },
        { "no longer staff", Page::Admin, [this] { state.account.admin = false; } },
        { "signed out of the staff console", Page::Admin, [this] { signOut(); } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Grants both rights anew in each pass, since the case before has taken one or both away.
        signIn();
        state.betaSlugs = { "velm-next" };
        state.account.admin = true;
        broadcast();

        main.showPage (c.page);
        // A broadcast with the right still in place must not move the user. Without this step, a
        // window that returned to the library on any broadcast would pass as well.
        broadcast();
        ASSERT_EQ (main.getCurrentPage(), c.page);

        c.loseRight();
        broadcast();
        // The window goes to the library during the broadcast itself; the test asks for no page.
        EXPECT_EQ (main.getCurrentPage(), Page::Library);
        EXPECT_EQ (shownPage(), dynamic_cast<juce::Component*> (findChild<LibraryView> (main)));
    }
}

TEST_F (MainComponentTest, ADeepLinkedProductWaitsForTheFirstRefresh)
{
    // The catalogue is still empty, so the slug can't be looked up yet. It is kept as pending and
    // the panel stays closed.
    main.openDeepLink ("orvo-velm://install/velm-verb");
    EXPECT_EQ (main.pendingProductSlug(), "velm-verb");
    EXPECT_TRUE (panel().shownSlug().isEmpty());

    // The refresh has started: no catalogue yet, nothing is consumed.
    state.refreshing = 1;
    broadcast();
    EXPECT_EQ (main.pendingProductSlug(), "velm-verb");

    // A change while the refresh still runs does not consume it either.
    state.connectivity = Connectivity::Online;
    broadcast();
    EXPECT_EQ (main.pendingProductSlug(), "velm-verb");

    // The refresh lands with the catalogue.
    state.manifest.products.push_back (product ("velm-verb"));
    // The product is in the list before the counter reaches 0 and a single broadcast announces
    // both. Announced the other way round, the slug would be looked up in an empty catalogue and
    // dropped.
    state.refreshing = 0;
    broadcast();
    EXPECT_TRUE (main.pendingProductSlug().isEmpty());
    EXPECT_EQ (panel().shownSlug(), "velm-verb");
}

TEST_F (MainComponentTest, APendingProductTheCatalogueDoesNotListIsDropped)
{
    // Here no refresh is running at any time, so it is the unknown connectivity alone that keeps
    // the slug pending.
    main.openDeepLink ("orvo-velm://install/velm-gone");
    broadcast(); // connectivity still unknown: kept
    EXPECT_EQ (main.pendingProductSlug(), "velm-gone");

    // Being offline is an answer too: the catalogue at hand is taken as final, and a slug it
    // doesn't list is given up.
    state.connectivity = Connectivity::Offline;
    broadcast();
    EXPECT_TRUE (main.pendingProductSlug().isEmpty());
    EXPECT_TRUE (panel().shownSlug().isEmpty());

    // Listed later, it stays closed: it was dropped, not kept.
    state.manifest.products.push_back (product ("velm-gone"));
    broadcast();
    EXPECT_TRUE (panel().shownSlug().isEmpty());
}

TEST_F (MainComponentTest, DeepLinksChooseThePage)
{
    state.manifest.products.push_back (product ("velm-verb"));

    // The query and the fragment are ignored, so only "downloads" picks the page.
    main.openDeepLink ("orvo-velm://downloads?from=mail#top");
    EXPECT_EQ (main.getCurrentPage(), Page::Downloads);

    // A listed product opens at once.
    main.openDeepLink ("ORVO-VELM://Install/Velm-Verb/");
    EXPECT_EQ (main.getCurrentPage(), Page::Library);
    EXPECT_EQ (panel().shownSlug(), "velm-verb");
    // Scheme, route and slug are matched without regard to case, and a trailing slash is dropped:
    // "Velm-Verb/" opens "velm-verb". As it is listed, nothing is left pending.
    EXPECT_TRUE (main.pendingProductSlug().isEmpty());

    main.openDeepLink ("orvo-velm://install/velm-comp");
    // This product isn't in the catalogue and connectivity is still unknown, so the slug waits
    // instead of being dropped.
    EXPECT_EQ (main.pendingProductSlug(), "velm-comp");

    // A later valid link replaces the pending one.
    main.openDeepLink ("orvo-velm://install/velm-keys");
    EXPECT_EQ (main.pendingProductSlug(), "velm-keys");

    // An invalid slug shows the library only; leaving for the settings page closed the panel.
    main.showPage (Page::Settings);
    // The underscore makes the slug invalid, but the route is still a known one, so the page
    // changes even though no product opens.
    main.openDeepLink ("orvo-velm://install/velm_comp");
    EXPECT_EQ (main.getCurrentPage(), Page::Library);
    // Reads openSlug() because a panel that is still closing keeps reporting its product through
    // shownSlug().
    EXPECT_TRUE (openSlug().isEmpty());

    main.showPage (Page::Settings);
    // A link of another scheme is ignored altogether: not even the page changes.
    main.openDeepLink ("https://example.com/");
    EXPECT_EQ (main.getCurrentPage(), Page::Settings);
}

TEST_F (MainComponentTest, ALaterLinkDropsAProductStillWaitingForTheCatalogue)
{
    state.manifest.products.push_back (product ("velm-verb"));

    struct Case
    {
        const char* name;
        const char* later;
        Page page;
        juce::String panelSlug;
    };

    // The downloads and settings links open no product, and "settings" isn't a page a link can
    // reach: it ends on the library like other routes.
    const Case cases[] = {
        { "the downloads page", "orvo-velm://downloads", Page::Downloads, {} },
        { "a listed product", "orvo-velm://install/velm-verb", Page::Library, "velm-verb" },
        { "another route", "orvo-velm://settings", Page::Library, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Makes the link wait again in each pass. With connectivity known it would be dropped, and
        // with "velm-late" still listed from the case before it would open at once.
        state.connectivity = Connectivity::Unknown;
        std::erase_if (state.manifest.products, [] (const Product& p) { return p.slug == "velm-late"; });
        main.showPage (Page::Library);

        main.openDeepLink ("orvo-velm://install/velm-late");
        ASSERT_EQ (main.pendingProductSlug(), "velm-late");
        main.openDeepLink (c.later);
        // Cleared as soon as the later link is handled, before any broadcast.
        EXPECT_TRUE (main.pendingProductSlug().isEmpty());

        // The first product is listed by the time the refresh lands; it stays closed.
        state.manifest.products.push_back (product ("velm-late"));
        state.connectivity = Connectivity::Online;
        broadcast();
        // Now everything a pending product needs is there. If the slug were still remembered, the
        // broadcast would open "velm-late" and change the panel.
        EXPECT_EQ (main.getCurrentPage(), c.page);
        EXPECT_EQ (openSlug(), c.panelSlug);
    }
}

TEST_F (MainComponentTest, TheBenchmarkPaintsThreePagesAndEndsOnTheLibrary)
{
    main.openProduct ("velm-verb");
    // Leaves the library before the benchmark, so ending there is the benchmark's own doing.
    main.showPage (Page::Settings);

    auto lines = main.benchmarkRepaints();

    ASSERT_EQ (lines.size(), 3);

    for (int page = 0; page < 3; ++page)
    {
        SCOPED_TRACE (lines[page]);
        // "bench page N: X.Y ms per full repaint at 2x", one decimal.
        auto prefix = "bench page " + juce::String (page) + ": ";
        auto suffix = juce::String (" ms per full repaint at 2x");
        ASSERT_TRUE (lines[page].startsWith (prefix) && lines[page].endsWith (suffix));
        // Cuts out what stands between the two fixed texts, which leaves only the figure, such as
        // "12.3".
        auto number = lines[page].substring (prefix.length(), lines[page].length() - suffix.length());
        // One decimal means the point is the second to last character: in "12.3" it is at index 2
        // and the length is 4.
        EXPECT_TRUE (number.containsOnly ("0123456789.") && number.indexOfChar ('.') == number.length() - 2);
    }

    EXPECT_EQ (main.getCurrentPage(), Page::Library);
    EXPECT_EQ (shownPage(), dynamic_cast<juce::Component*> (findChild<LibraryView> (main)));
    EXPECT_TRUE (panel().shownSlug().isEmpty());
}

TEST_F (MainComponentTest, ThePluginsPictureIsTheLowest430PixelsOfTheLibrarysMainPanel)
{
    // Looked up while the library is on show, then used after the switch to another page; the
    // panel is the same object throughout.
    auto& mainPanel = findChild<LibraryView> (main)->mainPanel();

    struct Case
    {
        const char* name;
        std::function<void()> fill;
        bool taller;
    };

    // The order matters: the second case adds 18 products that are never removed, so the short
    // panel has to come first.
    const Case cases[] = {
        { "signed out, a short panel", [] {}, false },
        { "a long library", [this] { ownProducts (juce::StringArray::fromTokens ("a b c d e f g h i j k l m n o p q r", false)); }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        c.fill();
        // Taken from another page too: the library keeps its layout while hidden.
        main.showPage (Page::Downloads);
        main.saveSnapshots (shotsFolder());

        auto height = mainPanel.getHeight();
        // Makes sure each case really has the height it stands for, before the limit of 430 is put
        // to the test.
        ASSERT_EQ (height > 430, c.taller);

        auto plugins = juce::ImageFileFormat::loadFrom (shotsFolder().getChildFile ("plugins.png"));
        ASSERT_TRUE (plugins.isValid());
        EXPECT_EQ (plugins.getWidth(), 2 * mainPanel.getWidth());
        // Pictures are taken at scale 2, so the height is at most 860 px; a panel lower than 430
        // is shown whole.
        EXPECT_EQ (plugins.getHeight(), 2 * juce::jmin (height, 430));

        // The bottom of the whole panel's picture, not its top.
        auto whole = mainPanel.createComponentSnapshot (mainPanel.getLocalBounds(), true, 2.0f);
        // The first row of the full picture that the cut-out shows. A panel 600 px high gives 1200
        // - 860 = 340, a short one gives 0.
        auto bottom = whole.getHeight() - plugins.getHeight();
        EXPECT_LT (differenceBetween (plugins, whole, bottom), 1.0);

        // Against the top rows the picture must differ, or the match above would also hold for a
        // cut taken from the wrong end. In a short panel both ends are the same rows, so there is
        // nothing to tell apart.
        if (c.taller)
        {
            EXPECT_GT (differenceBetween (plugins, whole, 0), 1.0);
        }
    }
}

TEST_F (MainComponentTest, TheComponentMapNamesWhatCanBeClickedWhereItIs)
{
    ownProducts ({ "velm-verb", "velm-comp", "velm-keys", "velm-tape", "velm-drift" });
    main.setVisible (true); // for the hit tests below
    main.setSize (1240, 720); // the tiles run past the bottom edge
    main.saveSnapshots (shotsFolder());

    auto written = juce::JSON::parse (shotsFolder().getChildFile ("components.json"));
    // Compared as text, because two `var` objects are equal only when they are the same object,
    // not when their contents match.
    EXPECT_EQ (juce::JSON::toString (written), juce::JSON::toString (main.componentMap()));
    EXPECT_EQ (written["width"], juce::var (1240));
    EXPECT_EQ (written["height"], juce::var (720));
    EXPECT_EQ (written["page"], juce::var ("library"));
    EXPECT_EQ (written["panel"]["open"], juce::var (false));
    EXPECT_EQ (written["panel"]["slug"], juce::var (""));
    EXPECT_EQ (written["buttonDown"], juce::var (false));

    std::map<juce::String, juce::var> byName;
    auto* items = written["items"].getArray();
    ASSERT_NE (items, nullptr);

    for (auto& item : *items)
    {
        // Area, kind, name and container together make the key. Parts without a container leave a
        // space at the end, which trim() removes, so a tab is found as "header tab Library".
        auto key = item["area"].toString() + " " + item["kind"].toString() + " " + item["name"].toString() + " "
                   + item["in"].toString();
        SCOPED_TRACE (key);
        byName[key.trim()] = item;

        // Positions in the map are relative to the window, whatever component the part is nested
        // in.
        juce::Rectangle<int> bounds (item["x"], item["y"], item["width"], item["height"]);
        ASSERT_FALSE (bounds.isEmpty());
        auto area = item["area"] == juce::var ("header") ? headerBounds() : viewport().getBounds();
        EXPECT_TRUE (area.contains (bounds));

        // A click at the centre lands on the named part or inside it.
        auto* hit = main.getComponentAt (bounds.getCentre());
        auto named = false;

        // Climbs from the innermost component at that point until one matches the item or the
        // window itself is reached. The centre of a tile may hit a button or text inside it; that
        // one doesn't match, and the tile further up does.
        for (auto* c = hit; c != nullptr && c != &main && ! named; c = c->getParentComponent())
        {
            if (auto* tile = dynamic_cast<ProductTile*> (c))
                named = item["kind"] == juce::var ("tile") && tile->getSlug() == item["name"].toString();
            else if (auto* row = dynamic_cast<ProductRow*> (c))
                named = item["kind"] == juce::var ("row") && row->getContent().title == item["name"].toString();
            else if (auto* button = dynamic_cast<juce::Button*> (c))
                named = button->getButtonText() == item["name"].toString() || button->getTitle() == item["name"].toString();
            else
                named = c->getTitle().isNotEmpty() && c->getTitle() == item["name"].toString();
        }

        EXPECT_TRUE (named);
    }

    auto libraryTab = byName["header tab Library"];
    EXPECT_EQ (libraryTab["selected"], juce::var (true));
    EXPECT_EQ (byName["header tab Downloads"]["selected"], juce::var (false));
    // Absence is checked with count(), since operator[] would add an empty entry for a missing
    // key.
    EXPECT_EQ (byName.count ("header tab Beta"), 0u); // hidden
    EXPECT_EQ (byName.count ("header button Sign in"), 0u);
    EXPECT_EQ (byName.count ("header control Account"), 1u);
    // The button's bounds are relative to the header, so the header's position is added to compare
    // them with the map.
    auto tab = findButton (*findChild<HeaderBar> (main), "Library")->getBounds() + headerBounds().getPosition();
    EXPECT_EQ (juce::Rectangle<int> (libraryTab["x"], libraryTab["y"], libraryTab["width"], libraryTab["height"]), tab);

    // Each tile in view, its button named by the tile it is in.
    EXPECT_EQ (byName.count ("page tile velm-verb"), 1u);
    EXPECT_EQ (byName.count ("page row velm-verb"), 1u);
    // The caption depends on whether the product counts as installed, so either will do, but
    // exactly one of them must be listed.
    EXPECT_EQ (byName.count ("page button Installed velm-verb") + byName.count ("page button Install velm-verb"), 1u);

    // A tile that runs past the window's bottom edge is cut to what shows.
    auto* tile = findChild<ProductTile> (main);
    ASSERT_NE (tile, nullptr);
    auto tileBounds = main.getLocalArea (tile, tile->getLocalBounds());
    // The cut can only be checked on a tile that really passes the edge at 720.
    ASSERT_GT (tileBounds.getBottom(), 720);
    auto listed = byName["page tile " + tile->getSlug()];
    EXPECT_EQ (juce::Rectangle<int> (listed["x"], listed["y"], listed["width"], listed["height"]),
               tileBounds.withBottom (720));

    // Scrolled to the end, the greeting strip's buttons have left the view.
    ASSERT_EQ (byName.count ("page button Check for updates"), 1u);
    // The page's full height is further than it can scroll; the viewport limits it to the last
    // position.
    viewport().setViewPosition (0, shownPage()->getHeight());
    auto scrolled = main.componentMap();

    for (auto& item : *scrolled["items"].getArray())
    {
        EXPECT_NE (item["name"], juce::var ("Check for updates"));

        if (item["area"] == juce::var ("page"))
        {
            juce::Rectangle<int> bounds (item["x"], item["y"], item["width"], item["height"]);
            EXPECT_TRUE (viewport().getBounds().contains (bounds));
        }
    }

    // The open panel covers the page: its own parts are listed instead.
    main.openProduct ("velm-comp");
    auto withPanel = main.componentMap();
    EXPECT_EQ (withPanel["panel"]["open"], juce::var (true));
    EXPECT_EQ (withPanel["panel"]["slug"], juce::var ("velm-comp"));

    for (auto& item : *withPanel["items"].getArray())
        EXPECT_NE (item["area"], juce::var ("page"));
}

TEST_F (MainComponentTest, TheBellOpensTheInboxInsideTheWindowAndTheMapListsIt)
{
    fillInbox (3);
    broadcast();
    auto* bell = findChild<HeaderBar::Bell> (main);
    ASSERT_NE (bell, nullptr);
    ASSERT_TRUE (bell->isVisible());

    bell->onClick();

    // A child of the window, not a window of its own, and kept within the window's edges.
    auto* box = findChild<juce::CallOutBox> (main);
    ASSERT_NE (box, nullptr);
    EXPECT_EQ (box->getParentComponent(), &main);
    EXPECT_TRUE (main.getLocalBounds().contains (box->getBounds()));
    EXPECT_FALSE (box->isOnDesktop());

    auto popups = 0;
    auto open = main.componentMap();

    for (auto& item : *open["items"].getArray())
    {
        // The header's parts are still listed while the box is open, so other areas are passed
        // over.
        if (item["area"] != juce::var ("inbox"))
            continue;

        ++popups;
        EXPECT_EQ (item["kind"], juce::var ("popup"));
        EXPECT_EQ (item["name"], juce::var ("Messages"));
        EXPECT_EQ (juce::Rectangle<int> (item["x"], item["y"], item["width"], item["height"]), box->getBounds());
    }

    // The box counts as one item, and its contents add no further ones under this area.
    EXPECT_EQ (popups, 1);

    box->dismiss();

    // The box is removed through the message queue, so messages have to run before it is gone. The
    // loop stops as soon as that happens and gives up after 500 x 10 ms, about 5 seconds.
    for (int i = 0; i < 500 && findChild<juce::CallOutBox> (main) != nullptr; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    auto closed = main.componentMap();

    for (auto& item : *closed["items"].getArray())
        EXPECT_NE (item["area"], juce::var ("inbox"));
}

TEST (Page, NamesAreCaseSensitive)
{
    // Only the exact lower-case names are known. All else, the empty name included, falls back to
    // the library.
    EXPECT_EQ (pageForName ("downloads"), Page::Downloads);
    EXPECT_EQ (pageForName ("settings"), Page::Settings);
    EXPECT_EQ (pageForName ("beta"), Page::Beta);
    EXPECT_EQ (pageForName ("admin"), Page::Admin);
    EXPECT_EQ (pageForName ("Downloads"), Page::Library);
    EXPECT_EQ (pageForName (""), Page::Library);
}

TEST_F (MainComponentTest, SnapshotsWriteTheWindowAndTheInboxAtScaleTwo)
{
    auto folder = juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile ("shots/nested");

    main.saveSnapshots (folder);

    auto window = juce::ImageFileFormat::loadFrom (folder.getChildFile ("window.png"));
    ASSERT_TRUE (window.isValid());
    // Twice the window's 1240 x 820.
    EXPECT_EQ (window.getWidth(), 2480);
    EXPECT_EQ (window.getHeight(), 1640);
    // No temporary file may be left beside the finished picture.
    EXPECT_FALSE (folder.getChildFile ("window.png.tmp").exists());
    // The inbox is still empty at this point, and an empty inbox gets no picture.
    EXPECT_FALSE (folder.getChildFile ("inbox.png").exists());

    fillInbox (1);
    main.saveSnapshots (folder);

    auto inbox = juce::ImageFileFormat::loadFrom (folder.getChildFile ("inbox.png"));
    ASSERT_TRUE (inbox.isValid());
    EXPECT_EQ (inbox.getWidth(), 720);
    EXPECT_EQ (inbox.getHeight(), 238); // (40 + 71 + 8) x 2
    EXPECT_EQ (inbox.getPixelAt (2, 2), Palette::paper);
    // Every message shows as unread in the picture, whatever the user has read.
    EXPECT_EQ (inbox.getPixelAt (43, 2 * 40 + 47), Palette::accent);
}

TEST_F (MainComponentTest, SnapshotsIntoAFolderThatCannotBeMadeWriteNothing)
{
    auto blocker = shotsFolder().getParentDirectory();
    // With a file in the place of the parent, creating the nested folder has to fail.
    ASSERT_TRUE (blocker.replaceWithText ("a file where the folder would go"));

    main.saveSnapshots (shotsFolder());

    // The obstacle must be left as it was, not replaced by a folder.
    EXPECT_TRUE (blocker.existsAsFile());
    EXPECT_FALSE (shotsFolder().exists());
}
} // namespace velm::ui
