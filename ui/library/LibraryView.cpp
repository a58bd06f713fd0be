/*
 * Builds the library page: a strip, an optional banner, a panel with rows grouped by ownership
 * beside a column of offers, and a grid of product tiles. A state change reaches
 * changeListenerCallback(), which calls rebuild() to recreate rows, promos and tiles if the
 * signature differs, and otherwise refresh() to update them in place. refreshOffers() sets
 * heroShown, artShown and bannerShown, which the layout reads, so it runs before resized() and
 * reportHeight(). layoutColumns() computes rectangles without moving anything, so
 * preferredHeight() and resized() share it and agree.
 */
#include "ui/library/LibraryView.h"

#include "site/Links.h"
#include "site/SiteConstants.h"
#include "ui/cards/ActionButton.h"
#include "ui/look/ArtworkDecoder.h"

#include <algorithm>
#include <cmath>

namespace velm::ui
{
namespace
{
using Kind = ProductAction::Kind;

// The comparison is case-sensitive and an empty address fails it, so this also serves as the test
// for having an image at all.
bool startsSecurely (const juce::String& url)
{
    return url.startsWith ("https://");
}

/** Banners and art without an end (0) or ending after now. */
bool stillRunning (juce::int64 until)
{
    // until is in seconds, hence the division of the millisecond clock. An end equal to the
    // current second already counts as over.
    return until == 0 || until > juce::Time::currentTimeMillis() / 1000;
}

juce::String dot()
{
    // The bytes are UTF-8 for a middle dot; CharPointer_UTF8 makes the string read them as such,
    // where the plain constructor expects ASCII.
    return juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "));
}

int ceilDiv (int count, int by)
{
    // Rounds up for a count of zero or more: 7 items by 3 take 3 lines, and 0 items take none.
    return (count + by - 1) / by;
}
} // namespace

// The fixed children are added once here, while rows, promos and tiles come and go with rebuild().
// The offers' click handlers ask for the current marketing at the click, so they act on the offer
// in force then and need no renewal when it changes.
LibraryView::LibraryView (AppState& appState) : state (appState), hero (appState.imageCache), art (appState.imageCache)
{
    addAndMakeVisible (strip);
    addChildComponent (banner);
    addAndMakeVisible (panel);
    panel.addChildComponent (hero);
    panel.addChildComponent (heroDismiss);
    panel.addChildComponent (forYou);
    panel.addChildComponent (art);
    panel.addChildComponent (artDismiss);
    addAndMakeVisible (everyPlugin);

    strip.leftButton().onClick = [this]
    {
        // These three cases follow the same tests as the button's label in refreshStrip(); change
        // both together, or the button will do something other than it says.
        if (state.auth.isSignedIn())
            state.refresh();
        else if (state.signingIn.load())
            state.auth.cancelSignIn();
        else
            state.signIn();
    };
    strip.rightButton().onClick = [this]
    {
        showAccountMenu();
    };

    hero.onClick = [this]
    {
        state.performMarketing (state.currentMarketing().hero.action, "hero");
    };
    heroDismiss.onClick = [this]
    {
        state.dismiss ("hero");
    };
    banner.onClick = [this]
    {
        state.performMarketing (state.currentMarketing().banner.action, "banner");
    };
    banner.dismissButton().onClick = [this]
    {
        state.dismiss ("banner");
    };
    art.onClick = [this]
    {
        state.performMarketing (state.currentMarketing().art.action, "art");
    };
    artDismiss.onClick = [this]
    {
        state.dismiss ("art");
    };

    state.addChangeListener (this);
    state.imageCache.addChangeListener (this);
    // Needs the children above in place, because it ends in a full refresh and layout.
    rebuild();
}

LibraryView::~LibraryView()
{
    // Both broadcasters hold a pointer to this view, so it leaves them before its parts are taken
    // down.
    state.imageCache.removeChangeListener (this);
    state.removeChangeListener (this);
    clearBuiltComponents();
}

//==============================================================================
juce::String LibraryView::computeSignature() const
{
    // A text of what should cause a rebuild when it changes; a change it does not reflect leads to
    // refresh() alone. Signed out and without a library, with one product "echo" held as
    // "free_public", campaign "spring", two cards, one chip, no recommendation, nothing dismissed
    // and no art, it reads "00|echo:free_public,|spring::2:1:000:". New inputs that need
    // components recreated belong in here.
    juce::String text;
    text << (state.auth.isSignedIn() ? "1" : "0") << (state.hasLibrary ? 1 : 0) << "|";

    for (auto& product : state.manifest.products)
        text << product.slug << ":" << state.ownership (product) << ",";

    auto& marketing = state.currentMarketing();
    text << "|" << marketing.campaign << ":" << marketing.recommendedSlug << ":" << (int) marketing.cards.size() << ":"
         << (int) marketing.chips.size() << ":";

    for (auto* slot : { "hero", "banner", "art" })
        text << (state.isDismissed (slot) ? "1" : "0");

    text << ":" << marketing.art.image;
    return text;
}

void LibraryView::clearBuiltComponents()
{
    // Components are taken out of their parents before clearing the vectors destroys them.
    // Captions, rows and promos are children of the panel, tiles of the view itself. The caption
    // is not tested for null because addSection() stores no section without one.
    for (auto& section : sections)
    {
        panel.removeChildComponent (section.caption.get());

        for (auto& row : section.rows)
            panel.removeChildComponent (row.get());
    }

    for (auto& promo : promos)
        panel.removeChildComponent (promo.get());

    for (auto& tile : tiles)
        removeChildComponent (tile.get());

    sections.clear();
    promos.clear();
    tiles.clear();
}

void LibraryView::rebuild()
{
    // Taken first, so later change messages are compared with the state these components were
    // built from.
    signature = computeSignature();
    clearBuiltComponents();

    // The filters for one sign-in state do not overlap, so a product lands in one section at most.
    // An ownership value that no filter names, such as "beta", gets no row.
    if (state.auth.isSignedIn())
    {
        addSection ("Your plugins", [] (const juce::String& held) { return held == "owned" || held == "subscribed"; });
        addSection ("Free plugins",
                    [] (const juce::String& held) { return held == "free_account" || held == "free_public"; });
        addSection ("Pre-ordered", [] (const juce::String& held) { return held == "preorder"; });
    }
    else
    {
        addSection ("Free, no account needed", [] (const juce::String& held) { return held == "free_public"; });
        addSection ("Free with an account", [] (const juce::String& held) { return held == "free_account"; });
    }

    auto& marketing = state.currentMarketing();

    // Each pass adds one promo, so a promo's index equals its card's index, and cards after the
    // sixth are left out.
    for (size_t i = 0; i < marketing.cards.size() && promos.size() < 6; ++i)
    {
        auto& card = marketing.cards[i];
        PromoCard::Content content;
        content.kind = card.kind;
        content.eyebrow = card.kicker;
        content.title = card.title;
        content.body = card.text;
        content.cta = card.cta;
        // An address without the https prefix becomes empty here, and is left out of the list
        // below.
        content.imageUrl = startsSecurely (card.image) ? card.image : juce::String();

        for (auto& image : card.images)
            if (startsSecurely (image))
                content.imageUrls.add (image);

        content.onlyWithoutHero = card.onlyWithoutHero;

        auto promo = std::make_unique<PromoCard> (state.imageCache);
        promo->setContent (content);
        // Captures the index, not the card, since the marketing may be replaced while the promo
        // exists. The bounds check covers a newer list with fewer cards.
        promo->onClick = [this, i]
        {
            auto& cards = state.currentMarketing().cards;

            if (i < cards.size())
                state.performMarketing (cards[i].action, "card-" + cards[i].kind);
        };
        panel.addAndMakeVisible (*promo);
        promos.push_back (std::move (promo));
    }

    // These pointers lead into the manifest and are used within this method alone; the tile is
    // given a copy of the slug, not the pointer.
    std::vector<const Product*> shown;

    for (auto& product : state.manifest.products)
        if (product.status != "beta")
            shown.push_back (&product);

    // Moves the recommended product to the front and keeps the others in catalogue order: A, B, C
    // with C recommended becomes C, A, B. If no product matches, the order stays as it was.
    if (marketing.recommendedSlug.isNotEmpty())
        std::stable_partition (shown.begin(), shown.end(),
                               [&] (const Product* product) { return product->slug == marketing.recommendedSlug; });

    for (size_t i = 0; i < shown.size(); ++i)
    {
        auto slug = shown[i]->slug;
        auto tile = std::make_unique<ProductTile> (state, slug, (int) i);

        if (slug == marketing.recommendedSlug)
            tile->setRecommendation (marketing.recommendedReason.isNotEmpty() ? marketing.recommendedReason
                                                                              : juce::String ("Picked for you"));

        tile->openProductsWith ([this] (const juce::String& chosen) { openProduct (chosen); });
        addAndMakeVisible (*tile);
        tiles.push_back (std::move (tile));
    }

    // Comes before the entrance animation, which needs the offer flags and the bounds that this
    // sets.
    refresh();

    // Not yet true when the constructor calls rebuild(), so the entrance waits until the page is
    // on screen.
    if (isShowing())
        startReveal();
}

// Makes one row for each product whose ownership passes the filter, in catalogue order. The
// handlers capture the slug by value and look things up at the click, so they do not depend on the
// product object staying in place.
void LibraryView::addSection (const juce::String& title, const std::function<bool (const juce::String&)>& filter)
{
    Section section;

    for (auto& product : state.manifest.products)
    {
        if (! filter (state.ownership (product)))
            continue;

        auto slug = product.slug;
        auto row = std::make_unique<ProductRow> (state.imageCache);
        row->onClick = [this, slug]
        {
            openProduct (slug);
        };
        row->button().onClick = [this, slug]
        {
            state.performPrimaryAction (slug);
        };
        row->chip().onClick = [this, slug]
        {
            // The chip may have left the marketing since the row was last refreshed, in which case
            // the click does nothing.
            auto& chips = state.currentMarketing().chips;
            auto found = chips.find (slug);

            if (found != chips.end())
                state.performMarketing (found->second.action, "chip");
        };
        panel.addAndMakeVisible (*row);
        // rows and slugs grow together; refreshRows() uses one index for both.
        section.rows.push_back (std::move (row));
        section.slugs.push_back (slug);
    }

    // Without a match the section is dropped before it gets a caption, so no empty heading appears
    // and the layout reserves no space for it.
    if (section.rows.empty())
        return;

    section.caption = std::make_unique<Label> (title);
    panel.addAndMakeVisible (*section.caption);
    sections.push_back (std::move (section));
}

//==============================================================================
void LibraryView::refresh()
{
    // The offers must be settled before resized() and reportHeight(), which read their flags.
    // resized() is called directly because the contents can change the layout while the view's own
    // size stays the same.
    refreshStrip();
    refreshOffers();
    refreshRows();

    for (auto& tile : tiles)
        tile->update();

    resized();
    reportHeight();
}

void LibraryView::refreshStrip()
{
    if (state.auth.isSignedIn())
    {
        auto name = state.account.displayName;
        strip.setTitle (name.isNotEmpty() ? "Welcome back, " + name : juce::String ("Welcome back"));

        int installed = 0, updates = 0;

        for (auto& product : state.manifest.products)
        {
            // A product with an update counts as an update and not as installed. Of four installed
            // products with one outdated, installed is 3 and updates is 1, and the subtitle says
            // "1 update ready"; the installed count appears when updates is 0.
            auto kind = state.productAction (product).kind;
            installed += kind == Kind::Installed ? 1 : 0;
            updates += kind == Kind::Update ? 1 : 0;
        }

        strip.setSubtitle (updates == 0 ? juce::String (installed) + " installed" + dot() + "all current"
                                        : juce::String (updates) + (updates == 1 ? " update ready" : " updates ready"));
        strip.leftButton().setButtonText (state.refreshing.load() > 0 ? "Checking" : "Check for updates");
        strip.rightButton().setButtonText ("Account");
    }
    else
    {
        strip.setTitle (identity::applicationName);
        strip.setSubtitle ("Sign in to install what you own. Free plugins install without an account.");
        strip.leftButton().setButtonText (state.signingIn.load() ? "Cancel sign-in" : "Sign in");
        strip.rightButton().setButtonText ("More");
    }

    // The new button texts may need other widths. The strip's bounds may well stay the same, so
    // setting them again would not lay it out.
    strip.resized();
    strip.repaint();
}

// Decides which offers are wanted, fills them in and reports them through recordEvent(), on each
// refresh and not just the first. Wanted is not yet placed: layoutColumns() may still leave out
// the hero or a promo for lack of room, and placeColumns() then hides it.
void LibraryView::refreshOffers()
{
    auto& marketing = state.currentMarketing();

    auto& heroOffer = marketing.hero;
    // A hero that invites the user to sign in disappears while a sign-in is running and comes back
    // if that ends without success.
    heroShown = heroOffer.title.isNotEmpty() && ! state.isDismissed ("hero") &&
                ! (heroOffer.action.kind == "signin" && state.signingIn.load());

    if (heroShown)
    {
        FeatureCard::Content content;
        content.eyebrow = heroOffer.eyebrow;
        content.title = heroOffer.title;
        content.body = heroOffer.text;
        content.linkLabel = heroOffer.action.label.isNotEmpty() ? heroOffer.action.label : juce::String ("Learn more");
        content.footnote = heroOffer.fine;

        if (startsSecurely (heroOffer.image))
            content.artUrls.add (heroOffer.image);

        hero.setContent (content);
        state.recordEvent ("shown", "hero", heroOffer.action.slug);
    }

    hero.setVisible (heroShown);
    heroDismiss.setVisible (heroShown && heroOffer.dismissible);

    auto& artOffer = marketing.art;
    // The art needs all three: an https image, an end that has not passed, and no dismissal.
    // Unlike the hero, it has a dismiss button whenever it is shown.
    artShown = startsSecurely (artOffer.image) && stillRunning (artOffer.until) && ! state.isDismissed ("art");

    if (artShown)
    {
        art.setImageUrl (artOffer.image);
        art.setTitle (artOffer.action.label.isNotEmpty() ? artOffer.action.label : juce::String ("Sale"));
        state.recordEvent ("shown", "art", {});
    }

    art.setVisible (artShown);
    artDismiss.setVisible (artShown);

    // The caption heads the whole side column, so any one of the three kinds of offer is enough.
    // layoutColumns() and startReveal() repeat this test and have to match it.
    forYou.setVisible (heroShown || artShown || ! promos.empty());

    if (! promos.empty())
        state.recordEvent ("shown", "cards", {});

    for (auto& promo : promos)
        promo->repaint();

    auto& bannerOffer = marketing.banner;
    bannerShown = bannerOffer.text.isNotEmpty() && stillRunning (bannerOffer.until) && ! state.isDismissed ("banner");

    if (bannerShown)
    {
        banner.setContent ({ bannerOffer.text, bannerOffer.action.label, bannerOffer.tone, true });
        state.recordEvent ("shown", "banner", {});
    }

    banner.setVisible (bannerShown);
}

void LibraryView::refreshRows()
{
    auto& chips = state.currentMarketing().chips;
    auto chipShown = false;

    for (auto& section : sections)
    {
        for (size_t i = 0; i < section.rows.size(); ++i)
        {
            auto* product = state.manifest.find (section.slugs[i]);

            // rebuild() runs when the catalogue's slugs change, so a row normally finds its
            // product; if not, it keeps its last content.
            if (product == nullptr)
                continue;

            auto& row = *section.rows[i];
            auto action = state.productAction (*product);

            ProductRow::Content content;
            content.imageUrl = product->imageUrl;
            content.title = product->name;

            // An update or a running job takes precedence over the subscription, so a subscribed
            // product with an update says "Update ready".
            if (action.kind == Kind::Update)
                content.status = "Update ready";
            else if (action.kind == Kind::InProgress)
                content.status = action.label;
            else if (state.ownership (*product) == "subscribed")
                content.status = "Vantry";

            content.subtitle = action.detail;
            // The button is limited to enabled actions of these four kinds; for other kinds the
            // row shows text alone.
            content.showButton = action.enabled && (action.kind == Kind::Install || action.kind == Kind::Update ||
                                                    action.kind == Kind::SignInToInstall || action.kind == Kind::Buy);

            applyAction (row.button(), action);
            row.button().setStyle (action.kind == Kind::Update ? VelmButton::Style::Primary
                                                               : VelmButton::Style::Secondary);

            auto chip = chips.find (product->slug);
            row.chip().setText (chip != chips.end() ? chip->second.text : juce::String());
            row.setContent (content);

            // A chip counts as shown only on a row without a button. One event then covers the
            // rows together, however many have a chip.
            chipShown = chipShown || (row.chip().getText().isNotEmpty() && ! content.showButton);
        }
    }

    if (chipShown)
        state.recordEvent ("shown", "chip", {});
}

void LibraryView::reportHeight()
{
    // The height depends on the width, the offers and, through the art, on a picture that may
    // arrive late, so this is called after each of those content changes.
    auto height = preferredHeight (getWidth());

    if (height == lastHeight)
        return;

    // Stored before the callback, so a nested call that finds the same height returns at once.
    lastHeight = height;

    if (onHeightChanged)
        onHeightChanged();
}

void LibraryView::startReveal()
{
    // Follows the page from top to bottom, with the lists before the side column and the art
    // before the hero, as layoutColumns() stacks them.
    std::vector<juce::Component*> order { &strip };

    if (bannerShown)
        order.push_back (&banner);

    for (auto& section : sections)
    {
        order.push_back (section.caption.get());

        for (auto& row : section.rows)
            order.push_back (row.get());
    }

    if (heroShown || artShown || ! promos.empty())
        order.push_back (&forYou);

    if (artShown)
        order.push_back (&art);

    if (heroShown)
        order.push_back (&hero);

    for (auto& promo : promos)
        order.push_back (promo.get());

    order.push_back (&everyPlugin);

    for (auto& tile : tiles)
        order.push_back (tile.get());

    reveal.start (order);
}

//==============================================================================
int LibraryView::contentWidth (int width) const
{
    // Leaves 32 pixels at each side and stops growing at 1120: a width of 800 gives 736, and one
    // under 64 gives 0.
    return juce::jlimit (0, 1120, width - 64);
}

int LibraryView::tileColumns (int content) const
{
    // The largest number of tiles at least 200 wide with gaps of 12: 1120 gives 1132 / 212, so 5.
    // Below three columns' worth the count stays at 3 and the tiles get narrower than 200 instead.
    return juce::jmax ((content + 12) / 212, 3);
}

int LibraryView::tileCount() const
{
    // Must skip the same products as rebuild() does for the tiles, or the reported height would
    // not fit the grid.
    return (int) std::count_if (state.manifest.products.begin(), state.manifest.products.end(),
                                [] (const Product& product) { return product.status != "beta"; });
}

int LibraryView::preferredHeight (int width) const
{
    auto content = contentWidth (width);
    // Same width as in resized(), so both get the same columns; the area's height is not read.
    auto columns = layoutColumns ({ 0, 0, content - 52, 10 });
    // The 310 is the panel's top under a banner (156), the distance from there to the tiles beyond
    // the columns (114) and 40 at the bottom. Columns of 300 and 12 tiles in 5 columns give 300 +
    // 1080 + 310 = 1690. Without a banner the panel starts 60 higher, which makes 1630.
    auto height = columns.height + 360 * ceilDiv (tileCount(), tileColumns (content)) + 310;
    return bannerShown ? height : height - 60;
}

LibraryView::Columns LibraryView::layoutColumns (juce::Rectangle<int> area) const
{
    Columns columns;
    const auto x = area.getX();
    const auto y = area.getY();
    const auto w = juce::jmax (area.getWidth(), 0);
    const auto withSide = heroShown || artShown || ! promos.empty();

    // For a width of 1068 the side column gets 331, the gap 22 and the lists 715. The gap shrinks
    // to what is left when space runs out, so the lists' width does not fall below zero.
    auto side = withSide ? juce::jmin (w, (int) std::nearbyint ((double) w * 0.31)) : 0;
    auto sideX = x + w - side;
    auto main = withSide ? w - side - juce::jmin (w - side, 22) : w;

    const auto perLine = withSide ? 2 : 3;
    // Two rows to a line beside the offers, three without them, with gaps of 10: 715 gives rows of
    // 352, and the full 1068 gives 349.
    const auto rowWidth = withSide ? (main + 10 - 20) / 2 : (main - 20) / 3;
    auto f = y;

    for (auto& section : sections)
    {
        columns.captions.push_back ({ x, f, main, 20 });
        auto& rows = columns.rows.emplace_back();
        const auto count = (int) section.rows.size();

        for (int i = 0; i < count; ++i)
            rows.push_back ({ x + (i % perLine) * (rowWidth + 10), f + 26 + 64 * (i / perLine), rowWidth, 58 });

        // Each line takes a row of 58 and a gap of 6, and the 40 is the caption's 26 plus 14
        // before the next section. Five rows at two to a line need three lines, so 232.
        f += 64 * ceilDiv (count, perLine) + 40;
    }

    // Takes off the 14 after the last section; with no sections the result would be negative,
    // hence the limit at 0.
    const auto used = juce::jmax (f - y - 14, 0);

    if (! withSide)
    {
        columns.height = used;
        return columns;
    }

    columns.forYou = { sideX, y, side, 20 };
    auto g = y + 26;

    if (artShown)
    {
        auto picture = artwork (state.imageCache, art.getImageUrl());
        auto aspect = picture.isValid() ? (double) picture.getHeight() / (double) picture.getWidth() : 1.15;
        auto pictureHeight = juce::roundToInt (juce::jmin (aspect, 1.4) * (side - 2));
        columns.art = { sideX, g, side, pictureHeight + 4 };
        g = y + pictureHeight + 40;
    }

    if (heroShown)
    {
        auto height = hero.preferredHeight (side);

        // Beside the art, the hero gives way rather than make the column longer than the lists.
        if (! (artShown && used + 40 < height + g - y))
        {
            columns.hero = juce::Rectangle<int> (sideX, g, side, height);
            g += height + 10;
        }
    }

    auto placedPromo = false;

    for (auto& promo : promos)
    {
        auto height = promo->preferredHeight (side);
        // An offer may reach at most 40 below the lists, but a first promo with neither hero nor
        // art is exempt, so short lists still get one. With lists of 300 and promos of 200, the
        // first ends at 226 and stays; the second would end at 434, beyond 340, and is left out.
        auto tooLong = used + 40 < height + g - y && (placedPromo || heroShown || artShown);

        if ((promo->getContent().onlyWithoutHero && heroShown) || tooLong)
        {
            // An empty entry keeps the indexes in line with promos. The loop goes on, so a shorter
            // promo further down may still fit.
            columns.promos.emplace_back();
            continue;
        }

        columns.promos.emplace_back (juce::Rectangle<int> (sideX, g, side, height));
        g += height + 8;
        placedPromo = true;
    }

    // The 8 is the gap after the last promo, which does not count towards the height.
    columns.height = juce::jmax (used, g - y - 8);
    return columns;
}

void LibraryView::placeColumns (const Columns& columns)
{
    // The indexes are not checked here, so the columns must come from layoutColumns() with the
    // same sections still in place, as they do in resized().
    for (size_t s = 0; s < sections.size(); ++s)
    {
        sections[s].caption->setBounds (columns.captions[s]);

        for (size_t i = 0; i < sections[s].rows.size(); ++i)
            sections[s].rows[i]->setBounds (columns.rows[s][i]);
    }

    forYou.setBounds (columns.forYou);

    if (artShown)
        art.setBounds (columns.art);

    // Has the last word over refreshOffers(): a hero that found no room is hidden, and its dismiss
    // button with it.
    hero.setVisible (columns.hero.has_value());
    heroDismiss.setVisible (columns.hero.has_value() && state.currentMarketing().hero.dismissible);

    if (columns.hero)
        hero.setBounds (*columns.hero);

    for (size_t i = 0; i < promos.size() && i < columns.promos.size(); ++i)
    {
        promos[i]->setVisible (columns.promos[i].has_value());

        if (columns.promos[i])
            promos[i]->setBounds (*columns.promos[i]);
    }
}

void LibraryView::resized()
{
    const auto content = contentWidth (getWidth());
    const auto left = (getWidth() - content) / 2;

    strip.setBounds (left, 24, content, 58);

    // The strip ends at 82. The panel follows at 96, or at 156 when the banner takes 96 to 142.
    auto top = 96;

    if (bannerShown)
    {
        banner.setBounds (left, 96, content, 46);
        top = 156;
    }

    // These are the panel's own coordinates: 26 pixels of padding on each side, which the 52 in
    // its height accounts for.
    auto columns = layoutColumns ({ 26, 26, content - 52, 10 });
    panel.setBounds (left, top, content, columns.height + 52);
    placeColumns (columns);

    // Read from the bounds placeColumns() has just set, so this has to follow it. The buttons are
    // siblings of the cards they sit on and are raised so that they stay on top and get the
    // clicks; false leaves the keyboard focus alone.
    heroDismiss.setBounds (hero.getRight() - 34, hero.getY() + 10, 26, 26);
    artDismiss.setBounds (art.getRight() - 34, art.getY() + 10, 26, 26);
    heroDismiss.toFront (false);
    artDismiss.toFront (false);

    const auto e = columns.height;
    // The panel ends at top + e + 52, so the caption sits 36 below it and the tiles start 26 below
    // the caption's top.
    everyPlugin.setBounds (left + 2, top + e + 88, content, 20);

    const auto perLine = tileColumns (content);
    // Shares out what the gaps leave: 1120 with 5 columns gives 214 each, and the odd pixels stay
    // at the right.
    const auto tileWidth = (content - 12 * perLine + 12) / perLine;

    for (size_t i = 0; i < tiles.size(); ++i)
    {
        auto column = (int) i % perLine;
        auto line = (int) i / perLine;
        tiles[i]->setBounds (left + (tileWidth + 12) * column, top + e + 114 + 360 * line, tileWidth, 348);
    }
}

void LibraryView::visibilityChanged()
{
    // Builds everything again on each appearance, which also plays the entrance if the page is
    // really on screen by then.
    if (isVisible())
        rebuild();
}

//==============================================================================
void LibraryView::showAccountMenu()
{
    const auto& origin = site::siteOrigin();
    juce::StringArray links;
    juce::PopupMenu menu;

    auto add = [&] (const juce::String& text, const juce::String& link)
    {
        // Adding the link first makes the item's id its position counted from 1, because a menu
        // reports 0 when closed without a choice. "Every plugin" is item 3 when signed out and
        // item 1 when signed in.
        links.add (link);
        menu.addItem (links.size(), text);
    };

    if (! state.auth.isSignedIn())
    {
        add ("Create a free account", origin + "/my-account/?orvo=register");
        add ("Free plugins", origin + "/freebies/");
    }

    add ("Every plugin", origin + "/shop/");
    menu.addSeparator();
    add ("Changelog", origin + "/changelog/");
    add (site::siteHost(), origin);

    // The menu outlives this call, so the handler keeps its own copy of the links.
    menu.showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&strip.rightButton()),
                        [links] (int chosen)
                        {
                            // For a result of 0 the index is -1, for which StringArray returns an
                            // empty string; that fails the test below and nothing opens.
                            auto link = links[chosen - 1];

                            if (startsSecurely (link))
                                openLink (link);
                        });
}

void LibraryView::openProduct (const juce::String& slug)
{
    if (onOpenProduct)
        onOpenProduct (slug);
}

void LibraryView::changeListenerCallback (juce::ChangeBroadcaster* source)
{
    // A new picture can change the art card's height but not which components exist, so there is
    // no rebuild or refresh. Without art the layout does not depend on pictures, and nothing is
    // done.
    if (source == &state.imageCache)
    {
        // The art card's height follows its picture's shape, known only once it arrives.
        if (artShown)
        {
            resized();
            reportHeight();
            art.repaint();
        }

        return;
    }

    // Rebuilding replaces the rows and tiles and restarts the entrance, so it is kept for changes
    // the signature shows; progress and label changes go through refresh().
    if (computeSignature() != signature)
        rebuild();
    else
        refresh();
}
} // namespace velm::ui
