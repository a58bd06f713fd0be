/*
 * Shows one product by looking it up in the shared state by slug, both when updating and when
 * painting, so no product pointer is kept between calls. update() copies the current action into
 * the button and the hint, while paint() reads the name, picture and chip afresh; a changed action
 * therefore needs update(), not just a repaint. Clicks on the button go through onAction, which
 * openProductsWith fills in together with onClick. The button and the hint are placed from the
 * tile's bottom edge and stay still while the card behind them rises.
 */
#include "ui/cards/ProductTile.h"

#include "ui/cards/ActionButton.h"
#include "ui/cards/StatusChip.h"
#include "ui/look/ArtworkDecoder.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/look/Surfaces.h"
#include "ui/look/TextLayout.h"

namespace velm::ui
{
namespace
{
juce::String dot()
{
    // The bytes are UTF-8 for a middle dot and need the explicit wrapper, because a plain char
    // pointer is taken as ASCII by juce::String.
    return juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "));
}
} // namespace

ProductTile::ProductTile (AppState& appState, const juce::String& productSlug, int position)
    : Clickable (0.4f), state (appState), slug (productSlug), index (position)
{
    addAndMakeVisible (actionButton);
    // The handler looks onAction up at click time, so it can be set or replaced after construction
    // and may stay empty.
    actionButton.onClick = [this]
    {
        if (onAction)
            onAction();
    };
    update();
}

// Replaces any onClick and onAction set earlier. Both handlers keep their own copy of openProduct
// and call it without a check, so it must not be empty.
void ProductTile::openProductsWith (std::function<void (const juce::String&)> openProduct)
{
    onClick = [this, openProduct]
    {
        openProduct (slug);
    };
    onAction = [this, openProduct]
    {
        // The product and its action are read again on each click, since the state may have
        // changed since the last update(). If the product has gone, the click does nothing.
        auto* product = state.manifest.find (slug);

        if (product == nullptr)
            return;

        auto action = state.productAction (*product);

        if (buttonOpensProduct (action.kind) || ! action.enabled)
            openProduct (slug);
        else
            state.performPrimaryAction (*product);
    };
}

void ProductTile::setRecommendation (const juce::String& reason)
{
    recommendation = reason;
    repaint();
}

void ProductTile::update()
{
    if (auto* product = state.manifest.find (slug))
    {
        auto action = state.productAction (*product);
        // applyAction goes first so that the enabling below has the last word for kinds whose
        // click just opens the product.
        applyAction (actionButton, action);

        if (buttonOpensProduct (action.kind))
            actionButton.setEnabled (true);

        hint = action.detail;
    }

    resized();
    repaint();
}

bool ProductTile::buttonOpensProduct (ProductAction::Kind kind)
{
    using Kind = ProductAction::Kind;
    return kind == Kind::Installed || kind == Kind::PreOrdered || kind == Kind::InProgress || kind == Kind::Review;
}

juce::String ProductTile::categoryLabel (const juce::String& category)
{
    if (category == "production")
        return "Production";

    if (category == "mixing")
        return "Mixing";

    if (category == "mastering")
        return "Mastering";

    if (category == "utility")
        return "Utility";

    return category;
}

void ProductTile::resized()
{
    // Up to 54 px are reserved above the 12 px bottom margin: 34 for the button and 20 for the
    // hint. At a height of 330 the button spans 264 to 298, and paint() puts the hint at 302 to
    // 318.
    auto k = juce::jmin (juce::jmax (getHeight() - 24, 0), 54);
    actionButton.setBounds (12, getHeight() - 12 - k, juce::jmax (getWidth() - 24, 0), juce::jmin (k, 34));
}

void ProductTile::paint (juce::Graphics& g)
{
    auto* product = state.manifest.find (slug);

    if (product == nullptr)
        return;

    auto a = hoverAmount();
    auto w = (float) getWidth();
    auto h = (float) getHeight();
    auto recommended = recommendation.isNotEmpty();

    // The card is 5 px shorter than the tile, which leaves room for the rise: it spans 5 to h at
    // rest and 0 to h - 5 when fully hovered.
    juce::Rectangle<float> card (0.0f, 5.0f - 5.0f * a, w, juce::jmax (h - 5.0f, 0.0f));
    g.setColour (Palette::paper.withAlpha ((juce::uint8) 0x8c)
                     .interpolatedWith (Palette::sienna.withAlpha ((juce::uint8) 0x0d), a));
    g.fillRoundedRectangle (card, 14.0f);
    g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x12)
                     .interpolatedWith (Palette::sienna.withAlpha ((juce::uint8) 0x80), a));
    g.drawRoundedRectangle (card.reduced (0.5f), 14.0f, 1.0f);

    if (recommended)
    {
        g.setColour (withClampedAlpha (Palette::sienna, 0.55f + 0.3f * a));
        g.drawRoundedRectangle (card.reduced (0.5f), 14.0f, 1.2f);
    }

    auto bottom = card.getBottom();
    auto y = card.getY() + 10.0f;
    // Reads y and bottom by reference, so each call gives the room left at that moment. The gaps
    // below are capped by it and collapse on a short tile, while the text lines keep their height.
    auto rest = [&]
    {
        return juce::jmax (bottom - y, 0.0f);
    };

    auto wellHeight = juce::jmin (juce::jmax (h - 25.0f, 0.0f), 112.0f);
    paintArtWell (g, { 10.0f, y, juce::jmax (w - 20.0f, 0.0f), wellHeight },
                  artwork (state.imageCache, product->imageUrl), 1.0f + 0.07f * a);
    y += wellHeight;
    y += juce::jmin (rest(), 10.0f);

    juce::Rectangle<float> column (12.0f, y, juce::jmax (w - 24.0f, 0.0f), 14.0f);
    // The position is shown from 1 with two digits: index 4 in "mixing" gives "05 · MIXING".
    auto eyebrow =
        recommended
            ? juce::String ("RECOMMENDED FOR YOU")
            : (juce::String (index + 1).paddedLeft ('0', 2) + dot() + categoryLabel (product->category)).toUpperCase();
    g.setFont (monoFont (10.0f, 0.14f));
    g.setColour (recommended ? Palette::sienna : Palette::ink.withAlpha ((juce::uint8) 0x73));
    g.drawText (eyebrow, column, juce::Justification::centredLeft, true);
    y += 14.0f;

    y += juce::jmin (rest(), 4.0f);
    g.setFont (uiFont (14.5f, FontWeight::ExtraBold, -0.01f));
    g.setColour (Palette::inkStrong.interpolatedWith (Palette::sienna, a));
    g.drawText (product->name, column.withY (y).withHeight (19.0f), juce::Justification::centredLeft, true);
    y += 19.0f;

    y += juce::jmin (rest(), 4.0f);
    // The chip row's place is fixed before the description is drawn, so it does not depend on how
    // many lines the text fills. Three lines of 18 px take 54 of the 60 px, leaving 6 as a gap.
    auto chipY = y + juce::jmin (rest(), 60.0f);
    auto description = recommended ? recommendation + ". " + product->summary : product->summary;
    drawWrapped (g, description, column.withY (y).withHeight (54.0f), uiFont (12.5f, FontWeight::Regular, 0.0f),
                 Palette::ink.withAlpha ((juce::uint8) 0x9e), 3, 18.0f);
    paintChipRow (g, *product, chipY);

    auto k = juce::jmin (juce::jmax (h - 24.0f, 0.0f), 16.0f);
    g.setFont (uiFont (11.5f, FontWeight::Regular, 0.0f));
    g.setColour (Palette::ink.withAlpha ((juce::uint8) 0x80));
    g.drawText (hint, juce::Rectangle<float> (14.0f, h - 12.0f - k, juce::jmax (w - 28.0f, 0.0f), k),
                juce::Justification::centred, true);
}

void ProductTile::paintChipRow (juce::Graphics& g, const Product& product, float y)
{
    auto chip = statusChip (state, product);
    auto font = monoFont (10.0f, 0.1f);
    auto text = chip.text.toUpperCase();
    juce::Rectangle<float> pill (12.0f, y, textWidth (font, text) + 14.0f, 19.0f);

    // Each case paints the pill and then leaves the text colour set for the label drawn after the
    // switch, so the colour must stay the last call in a case.
    switch (chip.tone)
    {
        case StatusChip::accent:
            g.setColour (Palette::accent);
            g.fillRoundedRectangle (pill, 5.0f);
            g.setColour (Palette::onAccent);
            break;

        case StatusChip::outline:
            g.setColour (Palette::ink.withAlpha ((juce::uint8) 0x4c));
            g.drawRoundedRectangle (pill.reduced (0.5f).withTrimmedBottom (1.0f), 5.0f, 1.0f);
            g.setColour (Palette::ink.withAlpha ((juce::uint8) 0xb8));
            break;

        case StatusChip::sienna:
            g.setColour (Palette::sienna.withAlpha ((juce::uint8) 0x24));
            g.fillRoundedRectangle (pill, 5.0f);
            g.setColour (Palette::sienna);
            break;

        default:
            g.setColour (Palette::ink.withAlpha ((juce::uint8) 0x1a));
            g.fillRoundedRectangle (pill, 5.0f);
            g.setColour (Palette::ink);
            break;
    }

    g.setFont (font);
    g.drawText (text, pill, juce::Justification::centred, false);

    // The test for a build has to come before its formats are read, as a product may have none.
    if (product.status != "beta" || ! product.build || product.build->formats.isEmpty())
        return;

    g.setColour (Palette::ink.withAlpha ((juce::uint8) 0x80));
    // The formats run from 10 px after the pill to 12 px before the tile's right edge, and are cut
    // short if they do not fit.
    g.drawText (product.build->formats.joinIntoString (dot()).toUpperCase(),
                juce::Rectangle<float> (pill.getRight() + 10.0f, y,
                                        juce::jmax ((float) getWidth() - 12.0f - pill.getRight() - 10.0f, 0.0f), 18.0f),
                juce::Justification::centredLeft, true);
}
} // namespace velm::ui
