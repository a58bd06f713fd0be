/*
 * Tests the beta page against a library state whose catalogue the tests write directly. A test
 * sets the catalogue, builds the page and then reads its parts; later changes to the manifest
 * reach the page through a broadcast. The layout tests spell out pixel positions, the rebuild
 * tests watch whether a tile object survives, and the action tests click buttons and wait for a
 * panel, a job or a started program. Since clicks and downloads finish on the message loop, those
 * tests pump it until their condition holds.
 */
#include "ui/beta/BetaView.h"
#include "core/StandInPrograms.h"
#include "site/FeedbackMail.h"
#include "site/SiteConstants.h"
#include "ui/LibraryFixture.h"
#include "ui/UiProbe.h"
#include "ui/main/MainComponent.h"

#include <gtest/gtest.h>

namespace velm::ui::test
{
namespace
{
using Kind = ProductAction::Kind;
using JobState = DownloadJob::State;

/** The site on a closed port of the support address's host, so that the feedback mail passes
    the link guard and no job a test starts reaches a site. Set up before the state exists.
*/
struct ClosedSupportSite
{
    // The host is the part of the support address after its last @, so the origin and the mail
    // address agree on it.
    ClosedSupportSite()
    {
        site::overrideForTesting (
            {"https://" + site::supportEmail().fromLastOccurrenceOf ("@", false, false) + ":9", {}, {}, {}});
    }
    ~ClosedSupportSite() { site::restoreBuildValues(); }
};

ProductSpec beta (const juce::String& slug, const juce::String& version = "0.9.0")
{
    return {slug, "beta", "0", true, version};
}

// ClosedSupportSite comes first among the bases because C++ constructs bases in that order: the
// site values are in place before the library state is built, and are restored after it is
// destroyed.
class BetaViewTest : private ClosedSupportSite, public LibraryStateFixture
{
protected:
    /** The catalogue of these products, each with its latest version set as the site does. */
    void setCatalogue (const std::vector<ProductSpec>& products)
    {
        state.manifest = catalogue (products);

        // Pairs specs and manifest entries by position, so catalogue() has to keep the order and
        // give one product for each spec.
        for (size_t i = 0; i < products.size(); ++i)
            state.manifest.products[i].latestVersion = products[i].version;
    }

    // The view is sized at once, so its bounds can be read without a window. Clicked slugs collect
    // in `opened`, which belongs to the fixture and therefore adds up over several pages in one
    // test.
    std::unique_ptr<BetaView> page (int width = 1240)
    {
        auto view = std::make_unique<BetaView> (state);
        view->setSize (width, 1400);
        view->onOpenProduct = [this] (const juce::String& slug)
        {
            opened.add (slug);
        };
        return view;
    }

    // Synchronous, so listeners have already reacted when this returns and a test can check the
    // page on the next line.
    void broadcast() { state.sendSynchronousChangeMessage(); }

    static void waitUntil (const std::function<bool()>& done)
    {
        // At most 500 turns of 10 ms, about five seconds. The condition is evaluated once more
        // after the loop, so it must be harmless to call repeatedly. The assertion ends this
        // helper and marks the test as failed, but does not return from the calling test.
        for (int i = 0; i < 500 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        ASSERT_TRUE (done());
    }

    /** A queued job of the product, shaped by `shape`. Signed out, the worker refuses the new
        job without touching the network and leaves it Failed, so the shape stays.
    */
    int addJob (const juce::String& slug, const std::function<void (DownloadJob&)>& shape)
    {
        // The slug must already be in the catalogue, because the result of find is dereferenced.
        // Call this before signIn: the wait for Failed relies on the worker refusing a signed-out
        // job.
        auto id = state.downloads.enqueue (*state.manifest.find (slug), false);
        waitUntil ([this, id] { return state.downloads.job (id)->state == JobState::Failed; });
        state.downloads.apply (id, shape);
        return id;
    }

    juce::StringArray opened;
};

juce::String gridCaptionOf (BetaView& view)
{
    return view.gridLabel().getText();
}
} // namespace

TEST_F (BetaViewTest, IntroAndGridCaptionCountTheBetaProducts)
{
    struct Case
    {
        std::vector<ProductSpec> products;
        int count;
        const char* value;
        const char* note;
        const char* caption;
    };

    // The released product "verb" must not be counted. Zero takes the plural wording, as three
    // does; the singular belongs to a count of one.
    const Case cases[] = {
        {{{"verb"}}, 0, "0", "builds to test", "Builds to test"},
        {{{"verb"}, beta ("lab")}, 1, "1", "build to test", "Build to test"},
        {{beta ("lab"), {"verb"}, beta ("tone"), beta ("grit")}, 3, "3", "builds to test", "Builds to test"},
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.count);
        setCatalogue (c.products);
        auto view = page();

        EXPECT_EQ (view->productCount(), c.count);
        ASSERT_EQ (view->productTiles().size(), (size_t) c.count);
        auto& intro = view->introCard().getContent();
        EXPECT_EQ (intro.value, c.value);
        EXPECT_EQ (intro.valueNote, c.note);
        EXPECT_EQ (gridCaptionOf (*view), c.caption);
        EXPECT_EQ (intro.eyebrow, "Beta");
        EXPECT_EQ (intro.monogram, "B");
        EXPECT_EQ (intro.title, "Thanks for testing");
        EXPECT_EQ (intro.linkLabel, "Send feedback");
    }
}

TEST_F (BetaViewTest, TilesFollowTheCatalogueOrderOfTheBetaProductsOnly)
{
    setCatalogue ({beta ("lab"), {"verb"}, beta ("tone")});
    auto view = page();

    auto& tiles = view->productTiles();
    ASSERT_EQ (tiles.size(), 2u);
    EXPECT_EQ (tiles[0]->getSlug(), "lab");
    // The index counts beta tiles, not catalogue places: "tone" is third in the catalogue but has
    // index 1.
    EXPECT_EQ (tiles[0]->getIndex(), 0);
    EXPECT_EQ (tiles[1]->getSlug(), "tone");
    EXPECT_EQ (tiles[1]->getIndex(), 1);

    tiles[1]->onClick();
    EXPECT_EQ (opened, juce::StringArray ("tone"));
}

TEST_F (BetaViewTest, CardHoldsTheIntroTheFactsAndTheFooter)
{
    setCatalogue ({beta ("lab")});
    auto view = page (1240);

    // The 1120 px card is centred on the 1240 px page, (1240 - 1120) / 2 = 60. Positions of parts
    // inside the card are relative to the card, while the grid label further down is measured on
    // the page.
    EXPECT_EQ (view->cardComponent().getBounds(), juce::Rectangle<int> (60, 28, 1120, 408));
    EXPECT_TRUE (view->cardComponent().hasFooter());
    EXPECT_EQ (view->introCard().getBounds(), juce::Rectangle<int> (26, 26, 449, 300));

    auto& facts = view->factItems();
    ASSERT_EQ (facts.size(), 4u);
    EXPECT_EQ (facts[0]->getText(), "Beta builds are unfinished. Keep a copy of any session you open with one.");
    EXPECT_EQ (facts[2]->getText(), "Tell us what you find, good or bad. Bugs, crashes, anything that feels wrong.");
    // Facts start at y 54 and stack with 10 px gaps, at heights they work out from their own text.
    // Their column starts at 26 + 449 + 26 = 501 and ends at 1094, 26 px before the card's right
    // edge.
    auto y = 54;

    for (auto& fact : facts)
    {
        SCOPED_TRACE (fact->getText());
        EXPECT_EQ (fact->getBounds(), juce::Rectangle<int> (501, y, 593, fact->preferredHeight (593)));
        y = fact->getBottom() + 10;
    }

    // The footer band is the card's lowest 56 px; the button sits at its right, the links at its left.
    auto& button = view->feedbackButton();
    EXPECT_EQ (button.getButtonText(), "Send feedback");
    EXPECT_TRUE (button.hasArrow());
    // The 34 px button is centred in the 56 px band that starts at 352: 352 + (56 - 34) / 2 = 363.
    EXPECT_EQ (button.getBounds(), juce::Rectangle<int> (1094 - button.idealWidth(), 363, button.idealWidth(), 34));

    auto& siteLink = view->siteLink();
    auto& helpLink = view->installHelpLink();
    EXPECT_EQ (siteLink.getText(), site::siteHost());
    // The width is set to zero on purpose: it follows the host's text, so only position and height
    // are compared.
    EXPECT_EQ (siteLink.getBounds().withWidth (0), juce::Rectangle<int> (26, 352, 0, 56));
    EXPECT_EQ (helpLink.getX(), siteLink.getRight() + 22);
    EXPECT_LT (helpLink.getRight(), button.getX());

    // The card ends at 28 + 408 = 436, and the label follows 40 px below it.
    EXPECT_EQ (view->gridLabel().getBounds(), juce::Rectangle<int> (62, 476, 1120, 20));
}

TEST_F (BetaViewTest, GridKeepsBetweenThreeAndFiveColumns)
{
    // (card width + 12) / 212 before the clamp: 2, 3, 4, 5 and 7.
    const std::pair<int, int> cases[] = {{536, 3}, {700, 3}, {836, 4}, {1120, 5}, {1500, 5}};

    for (auto [cardWidth, columns] : cases)
    {
        SCOPED_TRACE (cardWidth);
        EXPECT_EQ (BetaView::columnsFor (cardWidth), columns);
    }

    setCatalogue ({beta ("a"), beta ("b"), beta ("c"), beta ("d"), beta ("e"), beta ("f")});

    struct Layout
    {
        int pageWidth, cardX, tileWidth, columns;
    };

    // A 600 px page has a 536 px card, which gives 2 columns by the rule; 1240 has the widest card.
    const Layout layouts[] = {{600, 32, 170, 3}, {1240, 60, 214, 5}};

    // Tiles share the card width after the 12 px gaps, rounded down: (536 - 2 * 12) / 3 gives 170
    // and (1120 - 4 * 12) / 5 gives 214. A row is 348 px plus a 12 px gap, so rows start 360 px
    // apart. At five columns the sixth tile lands at x 60, y 862.
    for (auto& layout : layouts)
    {
        SCOPED_TRACE (layout.pageWidth);
        auto view = page (layout.pageWidth);
        auto& tiles = view->productTiles();
        ASSERT_EQ (tiles.size(), 6u);

        for (int i = 0; i < 6; ++i)
        {
            SCOPED_TRACE (i);
            auto column = i % layout.columns;
            auto row = i / layout.columns;
            EXPECT_EQ (tiles[(size_t) i]->getBounds(),
                       juce::Rectangle<int> (layout.cardX + (layout.tileWidth + 12) * column, 502 + 360 * row,
                                             layout.tileWidth, 348));
        }
    }
}

TEST_F (BetaViewTest, ANewLatestVersionRebuildsTheTilesAndProgressOnlyRefreshesThem)
{
    setCatalogue ({beta ("lab"), {"verb"}, beta ("tone")});
    auto view = page();
    // A SafePointer turns null when its component is deleted, which shows a rebuild even if a new
    // tile were given the same address.
    juce::Component::SafePointer<ProductTile> lab (view->productTiles()[0].get());

    // Download progress arrives through the queue's broadcast; the tile stays and shows it.
    addJob ("lab",
            [] (DownloadJob& job)
            {
                job.state = JobState::Downloading;
                job.totalBytes = 1000;
                // 420 of 1000 bytes is the 42% the button has to show.
                job.downloadedBytes = 420;
            });
    waitUntil ([&] { return lab != nullptr && lab->button().getButtonText() == "42%"; });
    EXPECT_EQ (view->productTiles()[0].get(), lab.getComponent());

    // A version of a product that is not a beta is not part of what the tiles are made from.
    state.manifest.products[1].latestVersion = "9.9.9";
    broadcast();
    EXPECT_EQ (view->productTiles()[0].get(), lab.getComponent());

    // The version of a beta product is part of what the tiles are made from, so this change must
    // replace the old tile.
    state.manifest.products[0].latestVersion = "0.9.1";
    broadcast();
    EXPECT_EQ (lab.getComponent(), nullptr);
    ASSERT_EQ (view->productTiles().size(), 2u);
    EXPECT_EQ (view->productTiles()[0]->getSlug(), "lab");
}

TEST_F (BetaViewTest, BecomingVisibleMakesTheTilesAgain)
{
    setCatalogue ({beta ("lab")});
    auto view = page();
    juce::Component::SafePointer<ProductTile> before (view->productTiles()[0].get());

    // JUCE components start hidden, so this call is a real change of visibility and triggers the
    // rebuild. The new tile must also be laid out, although the page's size did not change.
    view->setVisible (true);

    EXPECT_EQ (before.getComponent(), nullptr);
    ASSERT_EQ (view->productTiles().size(), 1u);
    EXPECT_EQ (view->productTiles()[0]->getBounds(), juce::Rectangle<int> (60, 502, 214, 348));
}

// A sixth product at five columns needs a second row, in the same broadcast that brings it.
TEST_F (BetaViewTest, TheWindowGivesTheGridItsRowsAtOnce)
{
    setCatalogue ({beta ("a"), beta ("b"), beta ("c"), beta ("d"), beta ("e")});
    signIn ({});
    state.betaSlugs = {"a"};
    MainComponent main (state);
    main.setSize (1240, 820);
    main.showPage (Page::Beta);
    auto* viewport = findChild<juce::Viewport> (main);
    ASSERT_NE (viewport, nullptr);
    // One row of five tiles: the grid starts at 502, a tile is 348 high, and 52 px remain below
    // it.
    ASSERT_EQ (viewport->getViewedComponent()->getHeight(), 902);

    setCatalogue ({beta ("a"), beta ("b"), beta ("c"), beta ("d"), beta ("e"), beta ("f")});
    broadcast();

    // The second row adds 360 px, 902 + 360 = 1262. No message loop runs in between, so the new
    // height must be set during the broadcast itself.
    EXPECT_EQ (viewport->getViewedComponent()->getHeight(), 1262);
}

TEST_F (BetaViewTest, ANewBetaProductAddsATileAndChangesTheCounts)
{
    setCatalogue ({beta ("lab")});
    auto view = page();
    ASSERT_EQ (gridCaptionOf (*view), "Build to test");

    // The manifest is replaced silently; the page learns of it from the broadcast that follows.
    setCatalogue ({beta ("lab"), beta ("tone")});
    broadcast();

    EXPECT_EQ (view->productCount(), 2);
    EXPECT_EQ (view->introCard().getContent().value, "2");
    EXPECT_EQ (gridCaptionOf (*view), "Builds to test");
    EXPECT_EQ (view->gridLabel().getBounds(), juce::Rectangle<int> (62, 476, 1120, 20));
    EXPECT_TRUE (view->gridLabel().isVisible());
}

enum class Arrangement
{
    installed,
    paused,
    awaitingReview,
    online
};

struct TileCase
{
    const char* name;
    Arrangement arrangement;
    Kind kind;
    bool opensPanel;
};

// GoogleTest finds this by argument-dependent lookup and prints the case's name instead of its raw
// bytes when a test fails.
void PrintTo (const TileCase& c, std::ostream* out)
{
    *out << c.name;
}

class BetaTileActionTest : public BetaViewTest, public ::testing::WithParamInterface<TileCase>
{
};

// Installed, in progress and review open the panel; an enabled install acts, and then nothing opens.
TEST_P (BetaTileActionTest, ButtonOpensThePanelUnlessItCanAct)
{
    auto& c = GetParam();
    setCatalogue ({beta ("lab")});

    // The arrangement comes before signIn because addJob needs the signed-out refusal to get its
    // job settled.
    switch (c.arrangement)
    {
        case Arrangement::installed:
            install ("lab", "0.9.0");
            break;
        case Arrangement::paused:
            addJob ("lab", [] (DownloadJob& job) { job.state = JobState::Paused; });
            break;
        case Arrangement::awaitingReview:
            addJob ("lab", [] (DownloadJob& job) { job.state = JobState::AwaitingConfirmation; });
            break;
        case Arrangement::online:
            state.connectivity = Connectivity::Online;
            break;
    }

    signIn ({{"lab", "beta"}});
    auto view = page();
    // Counted after the arrangement, so a job added there is not mistaken for one started by the
    // click.
    auto jobsBefore = state.downloads.jobs().size();
    auto& tile = *view->productTiles()[0];
    ASSERT_EQ (state.productAction (*state.manifest.find ("lab")).kind, c.kind);

    // triggerClick posts the click to the message loop, hence the wait. It ends on either outcome,
    // and the checks below then demand the expected one without the other.
    tile.button().triggerClick();
    waitUntil ([&] { return ! opened.isEmpty() || state.downloads.jobs().size() > jobsBefore; });

    EXPECT_EQ (opened, c.opensPanel ? juce::StringArray ("lab") : juce::StringArray());
    EXPECT_EQ (state.downloads.jobs().size(), jobsBefore + (c.opensPanel ? 0 : 1));
}

INSTANTIATE_TEST_SUITE_P (Kinds, BetaTileActionTest,
                          ::testing::Values (TileCase {"installed", Arrangement::installed, Kind::Installed, true},
                                             TileCase {"paused", Arrangement::paused, Kind::InProgress, true},
                                             TileCase {"review", Arrangement::awaitingReview, Kind::Review, true},
                                             TileCase {"installable", Arrangement::online, Kind::Install, false}),
                          [] (const ::testing::TestParamInfo<TileCase>& param)
                          { return std::string (param.param.name); });

TEST_F (BetaViewTest, FeedbackAndFooterLinksReachTheBrowser)
{
    // Stands in for the program that opens links on Linux, so that its runs and their arguments
    // can be read back. It has to be in place before the first click.
    velm::test::StandInPrograms programs (home.folder());
    programs.add ("xdg-open", 0);
    setCatalogue ({beta ("lab")});
    auto view = page();

    EXPECT_EQ (site::betaFeedbackLink(),
               "mailto:" + site::supportEmail() + "?subject=Orvo%20beta%20feedback%20(Velm%200.2.5)");

    // `runs` is the total so far, not the number for one click. Waiting for it before the next
    // click keeps the recorded order equal to the click order, which the final comparison depends
    // on.
    auto opensAfter = [&] (const std::function<void()>& click, size_t runs)
    {
        click();
        waitUntil ([&] { return programs.runsOf ("xdg-open").size() >= runs; });
    };

    opensAfter ([&] { view->feedbackButton().triggerClick(); }, 1);
    opensAfter ([&] { view->introCard().onClick(); }, 2);
    opensAfter ([&] { view->siteLink().onClick(); }, 3);
    opensAfter ([&] { view->installHelpLink().onClick(); }, 4);

    auto runs = programs.runsOf ("xdg-open");
    const juce::String expected[] = {site::betaFeedbackLink(), site::betaFeedbackLink(), site::siteOrigin(),
                                     site::supportUrl()};

    for (size_t i = 0; i < 4; ++i)
        EXPECT_EQ (runs[i], juce::StringArray (expected[i]));
}
} // namespace velm::ui::test
