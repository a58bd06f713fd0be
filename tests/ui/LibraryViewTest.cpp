/*
 * Checks how the library page turns the catalogue, the account's library and the marketing
 * document into sections, cards and tiles. Tests fill the state, build a page sized to its own
 * preferred height, and then inspect its child components by type. The main panel holds the
 * sections and promotional cards, while the page itself holds the strip, banner and tiles. After a
 * later state change `broadcast()` has to run before the page is inspected again. Clicks and
 * picture loading finish asynchronously, so those tests also run the message loop for a bounded
 * time.
 */
#include "ui/library/LibraryView.h"
#include "site/SiteConstants.h"
#include "ui/LibraryFixture.h"

#include <gtest/gtest.h>

namespace velm::ui::test
{
namespace
{
// Looks at direct children only and keeps their child order, hidden ones included. The pointers
// stay owned by the parent, so they are good only as long as it keeps those children.
template <typename Kind>
std::vector<Kind*> childrenOf (juce::Component& parent)
{
    std::vector<Kind*> found;

    for (auto* child : parent.getChildren())
        if (auto* typed = dynamic_cast<Kind*> (child))
            found.push_back (typed);

    return found;
}

// Goes by each child's own visibility flag, so it works although the page is never placed in a
// window.
template <typename Kind>
std::vector<Kind*> shownChildrenOf (juce::Component& parent)
{
    auto all = childrenOf<Kind> (parent);
    std::vector<Kind*> shown;
    std::copy_if (all.begin(), all.end(), std::back_inserter (shown), [] (Kind* child) { return child->isVisible(); });
    return shown;
}

/** The shown captions in reading order (top to bottom, then left to right), joined by "|". */
std::string captionsOf (juce::Component& parent)
{
    auto labels = shownChildrenOf<Label> (parent);
    // Comparing (y, x) pairs puts a label at (300, 10) before one at (20, 40), because the row
    // decides first and x breaks ties. Child order need not match the layout.
    std::sort (labels.begin(), labels.end(),
               [] (Label* a, Label* b)
               { return std::make_pair (a->getY(), a->getX()) < std::make_pair (b->getY(), b->getX()); });
    juce::StringArray texts;

    for (auto* label : labels)
        texts.add (label->getText());

    return texts.joinIntoString ("|").toStdString();
}

// The same address goes into the marketing JSON and into the picture cache, so both must come from
// here to match.
juce::String artUrl()
{
    return "https://" + site::siteHost() + "/pictures/sale.png";
}

// Gives Unix time in whole seconds as text, ready to be spliced into JSON as an unquoted number. A
// negative argument gives a time in the past.
juce::String nowPlus (juce::int64 seconds)
{
    return juce::String (juce::Time::currentTimeMillis() / 1000 + seconds);
}

/** The pending events, as "kind slot" texts in the order they were recorded. */
juce::StringArray eventsOf (AppState& state)
{
    juce::StringArray events;

    for (auto& event : state.messages.takePendingEvents())
        events.add (event["e"].toString() + " " + event["slot"].toString());

    return events;
}
} // namespace

class LibraryViewTest : public LibraryStateFixture
{
protected:
    /** A page laid out at `width` and as tall as it asks to be. */
    std::unique_ptr<LibraryView> page (int width = 1240)
    {
        auto view = std::make_unique<LibraryView> (state);
        // The height depends on the width, because the tiles wrap, so it is asked for the very
        // width being set.
        view->setSize (width, view->preferredHeight (width));
        return view;
    }

    /** Tells the page the state changed, as the state's broadcast would. */
    void broadcast() { state.sendSynchronousChangeMessage(); }
};

TEST_F (LibraryViewTest, SignedOutWithoutFreeProductsShowsNoSections)
{
    // Both products keep the default price of 49 and need an account, so neither earns a row while
    // signed out. The one card is what brings up the "For you" caption.
    state.manifest = catalogue ({ { "verb" }, { "comp" } },
                                R"({"v": 1, "campaign": "c", "cards": [{"kind": "text", "title": "Offer"}]})");
    auto view = page();
    auto& panel = view->mainPanel();

    EXPECT_TRUE (shownChildrenOf<ProductRow> (panel).empty());
    EXPECT_EQ (captionsOf (panel), "For you");
    EXPECT_EQ (shownChildrenOf<PromoCard> (panel).size(), 1u);
    EXPECT_EQ (captionsOf (*view), "Every plugin");
    EXPECT_EQ (childrenOf<ProductTile> (*view).size(), 2u);

    state.manifest = catalogue ({});
    broadcast();
    EXPECT_EQ (captionsOf (panel), "");
    // Counts hidden tiles too, so tiles of products that left the catalogue must be removed, not
    // just hidden. The heading stays even with no tiles.
    EXPECT_TRUE (childrenOf<ProductTile> (*view).empty());
    EXPECT_EQ (captionsOf (*view), "Every plugin");
}

TEST_F (LibraryViewTest, SectionsFollowTheLibraryStates)
{
    // Signed out, price "0" decides: drift needs no account and tape does, which gives the two
    // free sections. The paid, preorder and beta products get none.
    state.manifest = catalogue ({ { "verb" },
                                  { "drift", "released", "0", false },
                                  { "tape", "released", "0" },
                                  { "keys" },
                                  { "mod", "preorder" },
                                  { "lab", "beta", "0" } });
    auto view = page();
    auto& panel = view->mainPanel();
    EXPECT_EQ (captionsOf (panel), "Free, no account needed|Free with an account");

    // Drift is missing from the library items yet keeps its row, since it is free without an
    // account.
    signIn ({ { "verb", "owned" },
              { "keys", "subscribed" },
              { "tape", "free_account" },
              { "mod", "preorder" },
              { "lab", "beta" } });
    broadcast();
    EXPECT_EQ (captionsOf (panel), "Your plugins|Free plugins|Pre-ordered");

    juce::StringArray titles;

    for (auto* row : shownChildrenOf<ProductRow> (panel))
        titles.add (row->getContent().title);

    // Rows follow the section order, then the catalogue order within a section. Drift and tape now
    // share one section, and lab, a beta, has no row.
    EXPECT_EQ (titles.joinIntoString ("|"), "Name of verb|Name of keys|Name of drift|Name of tape|Name of mod");
}

TEST_F (LibraryViewTest, AnOwnedRecommendedProductIsARowAndTheFirstTile)
{
    // Four products make three tiles because the beta product gets none. The recommended one moves
    // to the front and the rest keep their catalogue order.
    state.manifest = catalogue ({ { "verb" }, { "comp" }, { "lab", "beta" }, { "keys" } });
    signIn ({ { "comp", "owned" } }, R"({"v": 1, "campaign": "c", "recommended": {"slug": "comp", "reason": ""}})");
    auto view = page();

    auto rows = shownChildrenOf<ProductRow> (view->mainPanel());
    ASSERT_EQ (rows.size(), 1u);
    EXPECT_EQ (rows[0]->getContent().title, "Name of comp");
    EXPECT_EQ (captionsOf (view->mainPanel()), "Your plugins");

    auto tiles = childrenOf<ProductTile> (*view);
    ASSERT_EQ (tiles.size(), 3u);
    const char* order[] = { "comp", "verb", "keys" };

    for (int i = 0; i < 3; ++i)
    {
        EXPECT_EQ (tiles[(size_t) i]->getSlug(), order[i]);
        EXPECT_EQ (tiles[(size_t) i]->getIndex(), i);
        // The recommendation was sent with an empty reason, so the first tile falls back to a
        // standard text; the others carry none.
        EXPECT_EQ (tiles[(size_t) i]->getRecommendation(), i == 0 ? "Picked for you" : "");
    }

    EXPECT_LT (tiles[0]->getX(), tiles[1]->getX());
}

TEST_F (LibraryViewTest, SevenCardsMakeSixPromoCards)
{
    juce::StringArray cards;

    for (int i = 0; i < 7; ++i)
        cards.add (R"({"kind": "text", "title": "Card )" + juce::String (i) + R"("})");

    state.manifest = catalogue ({}, R"({"v": 1, "campaign": "c", "cards": [)" + cards.joinIntoString (",") + "]}");
    auto view = page();

    auto promos = childrenOf<PromoCard> (view->mainPanel());
    ASSERT_EQ (promos.size(), 6u);
    // The first six cards are kept in order, numbered 0 to 5, and the seventh gets no component at
    // all.
    EXPECT_EQ (promos.back()->getContent().title, "Card 5");
}

TEST_F (LibraryViewTest, HeroGivesWayBesideShortListsAndSomeCardsOnlyShowWithoutIt)
{
    // The first two flags say what the marketing document contains, the other three what the page
    // should show of it.
    struct Case
    {
        bool hero, art;
        bool heroShown, artShown, cardShown;
    };

    const Case cases[] = {
        { true, true, false, true, false },
        { true, false, true, false, false },
        { false, false, false, false, true },
    };

    state.manifest = catalogue ({ { "verb" }, { "comp" } });

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.hero ? "hero" : "no hero") + (c.art ? ", art" : ", no art"));
        auto hero = c.hero ? R"("hero": {"title": "Big news", "text": "Read all about it."},)" : "";
        auto art = c.art ? R"("art": {"image": ")" + artUrl() + R"("},)" : juce::String();
        signIn ({ { "verb", "owned" }, { "comp", "owned" } },
                R"({"v": 1, "campaign": "c", )" + juce::String (hero) + art +
                    R"("cards": [{"kind": "text", "title": "Only alone", "only_without_hero": true}]})");
        auto view = page();
        auto& panel = view->mainPanel();

        // Index 0 is used even where the card should be hidden, which relies on the panel keeping
        // hidden cards as children.
        EXPECT_EQ (childrenOf<FeatureCard> (panel)[0]->isVisible(), c.heroShown);
        EXPECT_EQ (childrenOf<ArtCard> (panel)[0]->isVisible(), c.artShown);
        EXPECT_EQ (childrenOf<PromoCard> (panel)[0]->isVisible(), c.cardShown);
        EXPECT_EQ (captionsOf (panel), "Your plugins|For you");
    }
}

TEST_F (LibraryViewTest, ContentWidthAndTileGridFollowThePageWidth)
{
    struct Case
    {
        int width, contentLeft, contentWidth, perLine, tileWidth;
    };

    // (b + 12) / 212 columns, at least 3, filling the content width with 12 px gaps.
    const Case cases[] = {
        { 700, 32, 636, 3, 204 },
        { 1240, 60, 1120, 5, 214 },
        { 2000, 440, 1120, 5, 214 },
    };

    // Seven products fill more than one line at each width, so the first line's count shows the
    // column limit.
    state.manifest = catalogue ({ { "a" }, { "b" }, { "c" }, { "d" }, { "e" }, { "f" }, { "g" } });

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        auto view = page (c.width);
        auto strip = childrenOf<StatusStrip> (*view)[0]->getBounds();
        EXPECT_EQ (strip, juce::Rectangle<int> (c.contentLeft, 24, c.contentWidth, 58));
        EXPECT_EQ (view->mainPanel().getX(), c.contentLeft);
        EXPECT_EQ (view->mainPanel().getWidth(), c.contentWidth);

        auto tiles = childrenOf<ProductTile> (*view);
        auto firstLine = std::count_if (tiles.begin(), tiles.end(),
                                        [&] (ProductTile* tile) { return tile->getY() == tiles[0]->getY(); });
        EXPECT_EQ (firstLine, c.perLine);
        EXPECT_EQ (tiles[0]->getBounds(), juce::Rectangle<int> (c.contentLeft, tiles[0]->getY(), c.tileWidth, 348));
        EXPECT_EQ (tiles[1]->getX(), c.contentLeft + c.tileWidth + 12);
        // The last tile is on the lowest line, so its bottom plus 52 px is the page height.
        EXPECT_EQ (view->preferredHeight (c.width), tiles.back()->getBottom() + 52);
    }
}

TEST_F (LibraryViewTest, ExpiredBannerAndArtAreHiddenWithoutADismissal)
{
    struct Case
    {
        const char* name;
        juce::String until;
        bool shown;
    };

    const Case cases[] = {
        { "no end", "0", true },
        { "ends in an hour", nowPlus (3600), true },
        { "ended a minute ago", nowPlus (-60), false },
    };

    state.manifest = catalogue ({ { "verb" } });

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        signIn ({ { "verb", "owned" } }, R"({"v": 1, "campaign": "c", "banner": {"text": "Sale", "until": )" + c.until +
                                             R"(}, "art": {"image": ")" + artUrl() + R"(", "until": )" + c.until +
                                             "}}");
        auto view = page();

        EXPECT_EQ (childrenOf<MarketingBanner> (*view)[0]->isVisible(), c.shown);
        EXPECT_EQ (childrenOf<ArtCard> (view->mainPanel())[0]->isVisible(), c.shown);
        // A shown banner pushes the panel down by 60 px; a hidden one leaves no gap.
        EXPECT_EQ (view->mainPanel().getY(), c.shown ? 156 : 96);
        // Expiry must leave no trace of a dismissal, neither in the state nor in the events,
        // because the user dismissed nothing.
        EXPECT_FALSE (state.isDismissed ("banner"));
        EXPECT_FALSE (state.isDismissed ("art"));
        EXPECT_FALSE (eventsOf (state).joinIntoString (",").contains ("dismissed"));
    }
}

TEST_F (LibraryViewTest, EachElementIsReportedShownOncePerSession)
{
    state.manifest = catalogue ({ { "verb" }, { "mod", "preorder" } });
    signIn ({ { "verb", "owned" }, { "mod", "preorder" } },
            R"({"v": 1, "campaign": "c",
                "hero": {"title": "Big news", "action": {"kind": "open", "slug": "verb", "label": "Open"}},
                "banner": {"text": "Sale"}, "art": {"image": ")" +
                artUrl() + R"("},
                "cards": [{"kind": "text", "title": "Offer"}],
                "chips": {"mod": {"text": "Launch price"}}})");
    auto view = page();
    // Two more rebuilds of the page must add no further "shown" events to those from its creation.
    broadcast();
    broadcast();

    auto events = state.messages.takePendingEvents();
    juce::StringArray shown;

    for (auto& event : events)
        shown.add (event["e"].toString() + " " + event["slot"].toString() + " " + event["slug"].toString());

    // Just the hero has an action with a slug, so the other entries end in a space. The order is
    // that of recording, not of position on the page.
    EXPECT_EQ (shown.joinIntoString ("|"), "shown hero verb|shown art |shown cards |shown banner |shown chip ");
}

TEST_F (LibraryViewTest, TheTileButtonOfAnInstalledProductOpensItsPanel)
{
    state.manifest = catalogue ({ { "verb" } });
    signIn ({ { "verb", "owned" } });
    // The installed version equals the catalogue's default of 1.0.0, so there is nothing to update
    // and the button reads "Installed".
    install ("verb", "1.0.0");
    auto view = page();
    juce::StringArray opened;
    view->onOpenProduct = [&] (const juce::String& slug)
    {
        opened.add (slug);
    };

    auto& button = childrenOf<ProductTile> (*view)[0]->button();
    ASSERT_EQ (button.getButtonText(), "Installed");
    // `triggerClick` posts the click instead of running it, so the callback can't have fired yet.
    // The loop below waits for it for about a second at most.
    button.triggerClick();

    for (int i = 0; i < 100 && opened.isEmpty(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    EXPECT_EQ (opened.joinIntoString ("|"), "verb");
    // Opening the panel must not start a download.
    EXPECT_FALSE (state.downloads.latestJobFor ("verb").has_value());
}

TEST_F (LibraryViewTest, StripAndRowsShowWhatTheActionsSay)
{
    // Verb is offered as 1.1.0 and installed below as 1.0.0, so an update is due. Keys stays at
    // the default 1.0.0 on both sides, and comp is never in the library, so it has no row.
    state.manifest = catalogue ({ { "verb", "released", "49", true, "1.1.0" }, { "keys" }, { "comp" } });
    state.connectivity = Connectivity::Online;
    auto view = page();
    // This reference is used across several broadcasts, so the page has to update the strip in
    // place.
    auto& strip = *childrenOf<StatusStrip> (*view)[0];
    EXPECT_EQ (strip.getTitle(), "Orvo Velm");
    EXPECT_EQ (strip.leftButton().getButtonText(), "Sign in");
    EXPECT_EQ (strip.rightButton().getButtonText(), "More");

    state.signingIn = true;
    broadcast();
    EXPECT_EQ (strip.leftButton().getButtonText(), "Cancel sign-in");
    state.signingIn = false;

    signIn ({ { "verb", "owned" }, { "keys", "subscribed" } });
    install ("verb", "1.0.0");
    install ("keys", "1.0.0");
    broadcast();
    EXPECT_EQ (strip.getTitle(), "Welcome back, Ada");
    EXPECT_EQ (strip.getSubtitle(), "1 update ready");
    EXPECT_EQ (strip.leftButton().getButtonText(), "Check for updates");
    EXPECT_EQ (strip.rightButton().getButtonText(), "Account");

    auto rows = childrenOf<ProductRow> (view->mainPanel());
    ASSERT_EQ (rows.size(), 2u);
    EXPECT_EQ (rows[0]->getContent().status, "Update ready");
    EXPECT_EQ (rows[0]->getContent().subtitle, "1.0.0 to 1.1.0");
    EXPECT_TRUE (rows[0]->button().isVisible());
    EXPECT_EQ (rows[0]->button().getStyle(), VelmButton::Style::Primary);
    EXPECT_EQ (rows[1]->getContent().status, "Vantry");
    // A subscribed product's row shows a status text but no button, even though the product is
    // installed.
    EXPECT_FALSE (rows[1]->button().isVisible());

    // Raising the installed version to 1.1.0 removes the one update. `refreshing` is a counter, so
    // the increment is undone at the end of the test.
    install ("verb", "1.1.0");
    ++state.refreshing;
    broadcast();
    // The middle dot is given as UTF-8 bytes, and `CharPointer_UTF8` is needed because a plain
    // char literal with such bytes is not read as UTF-8.
    EXPECT_EQ (strip.getSubtitle(), juce::CharPointer_UTF8 ("2 installed \xc2\xb7 all current"));
    EXPECT_EQ (strip.leftButton().getButtonText(), "Checking");
    --state.refreshing;
}

TEST_F (LibraryViewTest, DismissingTheHeroRebuildsThePageWithoutIt)
{
    state.manifest = catalogue ({}, R"({"v": 1, "campaign": "c", "hero": {"title": "Big news"}})");
    auto view = page();
    auto* hero = childrenOf<FeatureCard> (view->mainPanel())[0];
    ASSERT_TRUE (hero->isVisible());
    auto dismissButtons = shownChildrenOf<DismissButton> (view->mainPanel());
    ASSERT_EQ (dismissButtons.size(), 1u);
    // The button is a child of the panel, not of the hero, so both bounds are in panel coordinates
    // and can be compared directly.
    EXPECT_TRUE (hero->getBounds().contains (dismissButtons[0]->getBounds()));

    // Calling `onClick` directly runs the handler at once, with no message loop, and the broadcast
    // then lets the page react.
    dismissButtons[0]->onClick();
    broadcast();

    // `hero` was fetched before the dismissal, so the page must hide the card rather than delete
    // it.
    EXPECT_FALSE (hero->isVisible());
    EXPECT_TRUE (shownChildrenOf<DismissButton> (view->mainPanel()).empty());
    EXPECT_EQ (captionsOf (view->mainPanel()), "");
}

TEST_F (LibraryViewTest, TheArtCardTakesItsPicturesShapeWhenItArrives)
{
    state.manifest = catalogue ({ { "verb", "released", "0", false } },
                                R"({"v": 1, "campaign": "c", "art": {"image": ")" + artUrl() + R"("}})");
    auto view = page();
    int heightChanges = 0;
    view->onHeightChanged = [&]
    {
        ++heightChanges;
    };
    auto& art = *childrenOf<ArtCard> (view->mainPanel())[0];
    ASSERT_TRUE (art.isVisible());
    // Until the picture arrives the card uses a placeholder shape of 1.15 times the width inside
    // the border. A card 302 px wide is 1.15 * 300 + 4 = 349 px high.
    EXPECT_EQ (art.getHeight(), juce::roundToInt (1.15 * (art.getWidth() - 2)) + 4);

    putPicture (artUrl(), solid (juce::Colours::orange, 400, 200));

    // The placeholder is taller than wide and the 2:1 picture wider than tall, so the comparison
    // tells when the card has changed shape. The cache may hold the picture before the card has
    // been laid out again.
    for (int i = 0; i < 100 && art.getHeight() > art.getWidth(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    // A 400 x 200 picture has the ratio 0.5, so a card 302 px wide shrinks to 154 px.
    EXPECT_EQ (art.getHeight(), juce::roundToInt (0.5 * (art.getWidth() - 2)) + 4);
    // The page's own height depends on the card, so whoever holds the page must be told to resize
    // it.
    EXPECT_GT (heightChanges, 0);
}
} // namespace velm::ui::test
