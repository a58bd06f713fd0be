#include "StateFixture.h"
#include "TestClock.h"
#include "UiProbe.h"
#include "ui/look/Palette.h"
#include "ui/main/MainComponent.h"

#include <gtest/gtest.h>

namespace velm::ui
{
using test::findButton;
using test::findChild;

namespace
{
class MainComponentTest : public test::StateFixture
{
protected:
    juce::Rectangle<int> headerBounds() { return findChild<HeaderBar> (main)->getBounds(); }
    NoticeStrip& strip() { return *findChild<NoticeStrip> (main); }
    ProductPanel& panel() { return *findChild<ProductPanel> (main); }
    juce::Viewport& viewport() { return *findChild<juce::Viewport> (main); }
    juce::Component* shownPage() { return viewport().getViewedComponent(); }

    MainComponent main { state };
};
} // namespace

TEST_F (MainComponentTest, TheNoticeStripSitsAboveTheHeaderOnlyWhileThereIsANotice)
{
    struct Case
    {
        const char* name;
        const char* notice;
        Connectivity connectivity;
        bool signingIn;
        juce::String shownText;
        bool highlighted;
    };

    const juce::String waiting = "Finish signing in in your browser. Orvo Velm is waiting.";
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
        state.notice = c.notice;
        state.connectivity = c.connectivity;
        state.signingIn = c.signingIn;
        broadcast();

        auto shown = c.shownText.isNotEmpty();
        EXPECT_EQ (strip().getText(), c.shownText);
        EXPECT_EQ (strip().isVisible(), shown);
        EXPECT_EQ (headerBounds(), juce::Rectangle<int> (0, shown ? 30 : 0, 1240, 64));
        EXPECT_EQ (viewport().getY(), shown ? 94 : 64);

        auto picture = main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f);

        if (shown)
        {
            EXPECT_EQ (strip().getBounds(), juce::Rectangle<int> (0, 0, 1240, 30));
            EXPECT_EQ (picture.getPixelAt (4, 10), c.highlighted ? Palette::paperWarm : Palette::paper);
        }
    }
}

TEST_F (MainComponentTest, TheCanvasHasASoftAmberLightLeftOfCentre)
{
    auto picture = main.createComponentSnapshot (main.getLocalBounds(), true, 1.0f);

    // Below the header the empty page lets the canvas show.
    auto lit = picture.getPixelAt (223, 70);
    auto plain = picture.getPixelAt (1230, 800);

    EXPECT_EQ (plain, Palette::canvas);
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
        EXPECT_EQ (shownPage()->getHeight(), c.height);
        // The page takes the width that the vertical bar leaves.
        EXPECT_EQ (shownPage()->getWidth(), c.scrolls ? 1230 : 1240);
        EXPECT_TRUE (shownPage()->isVisible());
    }

    main.showPage (Page::Downloads);

    for (auto slug : { "a", "b", "c" })
        state.downloads.enqueue (product (slug), true);

    broadcast();
    EXPECT_EQ (shownPage()->getHeight(), 502);

    main.setSize (1240, 820);
    EXPECT_EQ (shownPage()->getHeight(), 756);
    EXPECT_EQ (shownPage()->getWidth(), 1240);
}

TEST_F (MainComponentTest, ShowingAPageAttachesItAloneAndMarksItsTab)
{
    auto& header = *findChild<HeaderBar> (main);

    main.showPage (Page::Settings);
    auto* settingsPage = shownPage();
    EXPECT_TRUE (findButton (header, "Settings")->isSelected());
    EXPECT_FALSE (findButton (header, "Library")->isSelected());

    main.showPage (Page::Downloads);
    EXPECT_NE (shownPage(), settingsPage);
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
    EXPECT_EQ (shownPage(), dynamic_cast<juce::Component*> (findChild<LibraryView> (main)));
}

TEST_F (MainComponentTest, TheProductPanelOpensBelowTheHeaderAndClosesWithAPageSwitch)
{
    test::TestClock clock;
    state.manifest.products.push_back (product ("velm-verb"));
    main.openProduct ("velm-verb");
    EXPECT_EQ (panel().shownSlug(), "velm-verb");
    EXPECT_TRUE (panel().isVisible());
    EXPECT_EQ (panel().getBounds(), juce::Rectangle<int> (0, 64, 1240, 756));

    clock.setMs (1000.0);
    panel().animate();
    main.showPage (Page::Downloads);
    EXPECT_TRUE (panel().isClosing());

    // The panel animates itself out, then lets the product go.
    clock.setMs (1280.0);
    panel().animate();
    EXPECT_TRUE (panel().shownSlug().isEmpty());
    EXPECT_FALSE (panel().isVisible());

    // With a notice the header moves down, and the panel with it.
    state.notice = AppState::offlineNotice;
    broadcast();
    EXPECT_EQ (panel().getBounds(), juce::Rectangle<int> (0, 94, 1240, 726));

    // Marketing actions of kind "open" come through the state.
    state.manifest.products.push_back (product ("velm-comp"));
    Marketing::Action open { "open", "velm-comp", {}, {} };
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
        signOut();

        if (c.signedIn)
            signIn();

        state.betaSlugs = c.tester ? std::vector<juce::String> { "velm-next" } : std::vector<juce::String> {};
        state.account.admin = c.staff;
        broadcast();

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
        signIn();
        state.betaSlugs = { "velm-next" };
        state.account.admin = true;
        broadcast();

        main.showPage (c.page);
        broadcast();
        ASSERT_EQ (main.getCurrentPage(), c.page);

        c.loseRight();
        broadcast();
        EXPECT_EQ (main.getCurrentPage(), Page::Library);
        EXPECT_EQ (shownPage(), dynamic_cast<juce::Component*> (findChild<LibraryView> (main)));
    }
}

TEST_F (MainComponentTest, ADeepLinkedProductWaitsForTheFirstRefresh)
{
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
    state.refreshing = 0;
    broadcast();
    EXPECT_TRUE (main.pendingProductSlug().isEmpty());
    EXPECT_EQ (panel().shownSlug(), "velm-verb");
}

TEST_F (MainComponentTest, APendingProductTheCatalogueDoesNotListIsDropped)
{
    main.openDeepLink ("orvo-velm://install/velm-gone");
    broadcast(); // connectivity still unknown: kept
    EXPECT_EQ (main.pendingProductSlug(), "velm-gone");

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

    main.openDeepLink ("orvo-velm://downloads?from=mail#top");
    EXPECT_EQ (main.getCurrentPage(), Page::Downloads);

    // A listed product opens at once.
    main.openDeepLink ("ORVO-VELM://Install/Velm-Verb/");
    EXPECT_EQ (main.getCurrentPage(), Page::Library);
    EXPECT_EQ (panel().shownSlug(), "velm-verb");
    EXPECT_TRUE (main.pendingProductSlug().isEmpty());

    main.openDeepLink ("orvo-velm://install/velm-comp");
    EXPECT_EQ (main.pendingProductSlug(), "velm-comp");

    // An invalid slug shows the library only; a later valid link replaces the pending one.
    main.openDeepLink ("orvo-velm://install/velm_comp");
    EXPECT_EQ (main.getCurrentPage(), Page::Library);
    EXPECT_EQ (main.pendingProductSlug(), "velm-comp");
    main.openDeepLink ("orvo-velm://install/velm-keys");
    EXPECT_EQ (main.pendingProductSlug(), "velm-keys");

    main.showPage (Page::Settings);
    main.openDeepLink ("https://example.com/");
    EXPECT_EQ (main.getCurrentPage(), Page::Settings);
}

TEST (Page, NamesAreCaseSensitive)
{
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
    EXPECT_EQ (window.getWidth(), 2480);
    EXPECT_EQ (window.getHeight(), 1640);
    EXPECT_FALSE (folder.getChildFile ("window.png.tmp").exists());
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
} // namespace velm::ui
