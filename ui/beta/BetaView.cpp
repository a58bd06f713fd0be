/*
 * Builds the page from the catalogue in the shared AppState and follows its change broadcasts. A
 * broadcast compares a signature of the beta products with the stored one: a difference remakes
 * the tiles through rebuild(), otherwise refresh() updates what is there. rebuild() then runs
 * refresh(), resized() and, on a showing page, the entrance, in that order, because refresh() may
 * replace the grid caption that the other two use. Clicks leave the page as links or through
 * `onOpenProduct`.
 */
#include "ui/beta/BetaView.h"

#include "site/FeedbackMail.h"
#include "site/Links.h"
#include "site/SiteConstants.h"
#include "ui/look/Fonts.h"

#include <algorithm>
#include <cmath>

namespace velm::ui
{
namespace
{
constexpr int cardTop = 28;
constexpr int cardHeight = 408;
constexpr int maximumCardWidth = 1120;
constexpr int margin = 26;
constexpr int footerHeight = 56;
// The card ends at 28 + 408 = 436, so the caption starts 40 px below it. These are plain numbers:
// a change to the card's top or height has to be carried into this one and `gridTop`.
constexpr int gridCaptionTop = 476;
constexpr int gridTop = 502;
constexpr int tileGap = 12;
constexpr int tileHeight = 348;
// Tile height plus gap, 348 + 12, from the top of one row to the top of the next.
constexpr int tilePitch = 360;

const char* const factTexts[] = {
    "Beta builds are unfinished. Keep a copy of any session you open with one.",
    "Install and update them here. New builds arrive as updates, like everything else.",
    "Tell us what you find, good or bad. Bugs, crashes, anything that feels wrong.",
    "Keep the builds to yourself. Please don't pass them on or share them with anyone.",
};

bool isBeta (const Product& product)
{
    return product.status == "beta";
}

juce::String gridCaptionFor (int count)
{
    return count == 1 ? "Build to test" : "Builds to test";
}
} // namespace

// The caption starts out as the one for no builds, so that the pointer is set before the first
// refresh() reads its text.
BetaView::BetaView (AppState& appState)
    : state (appState), intro (appState.imageCache), gridCaption (std::make_unique<Label> (gridCaptionFor (0)))
{
    addAndMakeVisible (card);
    addAndMakeVisible (*gridCaption);
    card.addAndMakeVisible (intro);
    card.addAndMakeVisible (caption);

    for (auto* text : factTexts)
    {
        facts.push_back (std::make_unique<FactItem> (text));
        card.addAndMakeVisible (*facts.back());
    }

    card.addAndMakeVisible (feedback);
    feedback.setArrow (true);

    for (auto& link : footerLinks)
        card.addAndMakeVisible (link);

    siteLink().setText (site::siteHost());
    siteLink().onClick = []
    {
        openLink (site::siteOrigin());
    };
    installHelpLink().setText ("Help with installing");
    installHelpLink().onClick = []
    {
        openLink (site::supportUrl());
    };

    auto sendFeedback = []
    {
        openLink (site::betaFeedbackLink());
    };
    feedback.onClick = sendFeedback;
    // The whole intro card does the same as the button.
    intro.onClick = sendFeedback;

    state.addChangeListener (this);
    rebuild();
}

BetaView::~BetaView()
{
    state.removeChangeListener (this);
}

int BetaView::productCount() const
{
    // Read from the catalogue, not the tiles: the main component sizes the page on the same
    // broadcast that makes this page rebuild, and may hear it first.
    return (int) std::count_if (state.manifest.products.begin(), state.manifest.products.end(), isBeta);
}

int BetaView::columnsFor (int cardWidth)
{
    // A card of 1120 gives 1132 / 212 = 5 columns and one of 800 gives 812 / 212 = 3, as the
    // division drops the fraction. The lower limit also keeps resized() from dividing by zero.
    return juce::jlimit (3, 5, (cardWidth + tileGap) / 212);
}

juce::String BetaView::computeSignature() const
{
    // One "slug:version|" entry per beta product in catalogue order, so adding, removing,
    // reordering or updating one changes the text. Changes to other products leave it as it is.
    juce::String text;

    for (auto& product : state.manifest.products)
        if (isBeta (product))
            text << product.slug << ":" << product.latestVersion << "|";

    return text;
}

void BetaView::rebuild()
{
    // Stored along with the new tiles, so the next broadcast is compared with what these tiles
    // were made from.
    signature = computeSignature();
    tiles.clear();

    for (auto& product : state.manifest.products)
    {
        if (! isBeta (product))
            continue;

        auto slug = product.slug;
        // The third argument is the tile's position among the beta products, counted from 0, not
        // its place in the whole catalogue.
        auto tile = std::make_unique<ProductTile> (state, slug, (int) tiles.size());
        tile->openProductsWith ([this] (const juce::String& chosen) { openProduct (chosen); });
        addAndMakeVisible (*tile);
        tiles.push_back (std::move (tile));
    }

    refresh();
    resized();

    // A hidden page skips the entrance; visibilityChanged() rebuilds when it is made visible.
    if (isShowing())
        startReveal();
}

void BetaView::refresh()
{
    auto count = (int) tiles.size();

    FeatureCard::Content content;
    content.eyebrow = "Beta";
    content.monogram = "B";
    content.title = "Thanks for testing";
    content.body = "These builds are not released yet. Install them here, tell us what you find, and new versions "
                   "arrive as updates.";
    content.value = juce::String (count);
    content.valueNote = count == 1 ? "build to test" : "builds to test";
    content.linkLabel = "Send feedback";
    intro.setContent (content);

    // Only a step between one build and another number changes the wording; none counts as plural.
    // The new label takes over the old bounds, so it is in place even when no layout follows.
    if (gridCaption->getText() != gridCaptionFor (count))
    {
        auto bounds = gridCaption->getBounds();
        gridCaption = std::make_unique<Label> (gridCaptionFor (count));
        gridCaption->setBounds (bounds);
        addAndMakeVisible (*gridCaption);
    }

    gridCaption->repaint();

    for (auto& tile : tiles)
        tile->update();
}

void BetaView::resized()
{
    auto width = getWidth();
    // Leaves 32 px on either side until the card reaches its maximum: a page of 1000 gets a card
    // of 936 at x = 32. Before the first layout the width is 0, which is held at 0 here instead of
    // going negative.
    auto cardWidth = juce::jmax (juce::jmin (width - 64, maximumCardWidth), 0);
    auto cardX = (width - cardWidth) / 2;
    card.setBounds (cardX, cardTop, cardWidth, cardHeight);
    layOutCard();
    layOutFooter();

    gridCaption->setBounds (cardX + 2, gridCaptionTop, cardWidth, 20);

    auto columns = columnsFor (cardWidth);
    // Five columns have four gaps, so one gap is added back before dividing: (1120 - 60 + 12) / 5
    // = 214.
    auto tileWidth = (cardWidth - tileGap * columns + tileGap) / columns;

    for (size_t i = 0; i < tiles.size(); ++i)
    {
        auto column = (int) i % columns;
        auto row = (int) i / columns;
        tiles[i]->setBounds (cardX + (tileWidth + tileGap) * column, gridTop + tilePitch * row,
                             juce::jmax (tileWidth, 0), tileHeight);
    }
}

void BetaView::layOutCard()
{
    auto content = juce::jmax (card.getWidth() - 2 * margin, 0);
    // The intro takes 42% of the inner width and the facts get the rest less one margin. For a
    // card of 1120 the inner width is 1068, which splits into 449, a gap of 26 and 593.
    auto introWidth = juce::jmin (content, juce::roundToInt (0.42 * content));
    intro.setBounds (margin, margin, introWidth, juce::jmax (card.getHeight() - footerHeight - 2 * margin, 0));

    auto rest = content - introWidth;
    auto gap = juce::jmin (rest, margin);
    auto columnX = margin + introWidth + gap;
    auto columnWidth = rest - gap;

    caption.setBounds (columnX, margin, columnWidth, 20);
    // 8 px below the caption, which ends at 26 + 20 = 46.
    auto y = 54;

    for (auto& fact : facts)
    {
        // A narrower column can wrap a fact onto more lines, so each one is asked for its height
        // before the next is placed.
        auto height = fact->preferredHeight (columnWidth);
        fact->setBounds (columnX, y, columnWidth, height);
        y += height + 10;
    }
}

void BetaView::layOutFooter()
{
    auto band = juce::jmin (card.getHeight(), footerHeight);
    auto bandTop = card.getHeight() - band;
    auto content = juce::jmax (card.getWidth() - 2 * margin, 0);
    auto buttonWidth = juce::jmin (feedback.idealWidth(), content);
    // The button is placed first, against the right margin, because the links may only use the
    // space to its left.
    auto buttonX = margin + content - buttonWidth;
    feedback.setBounds (buttonX, bandTop + (band - 34) / 2, buttonWidth, 34);

    auto font = uiFont (13.0f, FontWeight::SemiBold, 0.0f);
    auto x = margin;

    for (auto& link : footerLinks)
    {
        // Links that no longer fit are cut short, down to a width of 0, and do not run under the
        // button.
        auto room = juce::jmax (buttonX - x, 0);
        auto linkWidth = juce::jmin ((int) std::ceil (textWidth (font, link.getText())) + 4, room);
        link.setBounds (x, bandTop, linkWidth, band);
        x += linkWidth + 22;
    }
}

void BetaView::visibilityChanged()
{
    if (isVisible())
        rebuild();
}

void BetaView::startReveal()
{
    // The order here is the order handed to the entrance: the card's contents first, then the grid
    // caption and its tiles.
    std::vector<juce::Component*> order {&intro, &caption};

    for (auto& fact : facts)
        order.push_back (fact.get());

    order.push_back (gridCaption.get());

    for (auto& tile : tiles)
        order.push_back (tile.get());

    reveal.start (order);
}

void BetaView::openProduct (const juce::String& slug)
{
    if (onOpenProduct)
        onOpenProduct (slug);
}

void BetaView::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (computeSignature() != signature)
        rebuild();
    else
        refresh();
}
} // namespace velm::ui
