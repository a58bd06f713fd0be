/*
 * Lays out a list row from both ends: the thumbnail and texts start at the left, and a button or
 * chip sits at the right. resized() decides which of the two children is visible, and paint()
 * reads that visibility and the child's width to shorten the texts. Layout must therefore have run
 * before the painted widths are right.
 */
#include "ui/cards/ProductRow.h"

#include "ui/look/ArtworkDecoder.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/look/Surfaces.h"

namespace velm::ui
{
namespace
{
// Compared with the whole status text, so a status has to match it exactly to get the accent
// colour and the lighter weight.
constexpr const char* updateReady = "Update ready";

juce::Font statusFont (const juce::String& status)
{
    // Measuring and drawing the status both use this font; a different one for either would
    // misplace the subtitle that follows.
    return uiFont (12.0f, status == updateReady ? FontWeight::Regular : FontWeight::SemiBold, 0.0f);
}
} // namespace

ProductRow::ProductRow (ImageCache& imageCache) : Clickable (0.3f), images (imageCache)
{
    addChildComponent (actionButton);
    addChildComponent (offerChip);
}

void ProductRow::setContent (const Content& newContent)
{
    content = newContent;
    resized();
    repaint();
}

void ProductRow::resized()
{
    const auto w = getWidth();
    const auto h = getHeight();

    auto buttonWidth = juce::jmax (actionButton.idealWidth(), 84);
    // The button sits in the middle of a slot 10 px wider than itself, 8 px from the right edge.
    // With a width of 400 and a button of 84 the slot is 94 and x is 400 + 5 - 94 - 8 = 303.
    auto k = juce::jmin (w, buttonWidth + 10);
    actionButton.setBounds (w + (k - buttonWidth) / 2 - k - 8, (h - 30) / 2, buttonWidth, 30);
    actionButton.setVisible (content.showButton);

    auto chipShown = ! content.showButton && offerChip.getText().isNotEmpty();

    if (chipShown)
    {
        // Half the row is the most a chip may take, so a long offer cannot push out the title.
        auto chipWidth = juce::jmin (
            w / 2, (int) (textWidth (uiFont (11.5f, FontWeight::SemiBold, 0.0f), offerChip.getText()) + 22.0f));
        k = juce::jmin (w, chipWidth + 10);
        offerChip.setBounds (w + (k - chipWidth) / 2 - k - 6, (h - 24) / 2, chipWidth, 24);
    }

    offerChip.setVisible (chipShown);
}

void ProductRow::paint (juce::Graphics& g)
{
    auto a = hoverAmount();
    auto w = (float) getWidth();
    auto h = (float) getHeight();
    // The halo is 4 px narrower than the row, so it still fits after sliding 4 px right.
    paintHoverHalo (g, { 4.0f * a, 0.0f, juce::jmax (w - 4.0f, 0.0f), h }, a);

    auto thumbWidth = juce::jmin (juce::jmax (w - 20.0f, 0.0f), 64.0f);
    juce::Rectangle<float> slot (4.0f * a + 8.0f, 8.0f, thumbWidth, juce::jmax (h - 16.0f, 0.0f));
    auto thumbnail = slot.withSizeKeepingCentre (thumbWidth, juce::jmin (42.0f, slot.getHeight()));

    if (content.monogram.isNotEmpty())
        paintMonogram (g, thumbnail, content.monogram);
    else
        paintCoverImage (g, thumbnail, artwork (images, content.imageUrl), 6.0f);

    auto textX = slot.getRight() + 12.0f;
    // The start moves with the hover but the right end stays at w - 8, so the texts get narrower
    // instead of sliding under the button.
    auto textWidthLeft = juce::jmax (w - 8.0f - textX, 0.0f);

    if (actionButton.isVisible())
        textWidthLeft -= (float) actionButton.getWidth() + 14.0f;
    else if (offerChip.isVisible())
        textWidthLeft -= (float) offerChip.getWidth() + 12.0f;

    textWidthLeft = juce::jmax (textWidthLeft, 0.0f);

    g.setFont (content.monoTitle ? monoFont (13.0f, 0.02f) : uiFont (14.0f, FontWeight::Bold, 0.0f));
    g.setColour (Palette::inkStrong.interpolatedWith (Palette::sienna, a));
    g.drawText (
        content.title,
        juce::Rectangle<float> (textX, 8.0f, textWidthLeft, juce::jmax (std::floor ((h - 16.0f) / 2.0f) + 2.0f, 0.0f)),
        juce::Justification::bottomLeft, true);

    // For a height of 60 the title's box ends at 32 and this line starts at 34.
    juce::Rectangle<float> second (textX, std::floor ((h - 16.0f) / 2.0f) + 12.0f, textWidthLeft, 16.0f);

    if (content.status.isNotEmpty())
    {
        auto font = statusFont (content.status);
        auto statusWidth = juce::jmin (textWidth (font, content.status), second.getWidth());
        g.setFont (font);
        g.setColour (content.status == updateReady ? Palette::sienna : Palette::ink.withAlpha ((juce::uint8) 0xd9));
        g.drawText (content.status, second, juce::Justification::topLeft, true);
        // The subtitle starts 8 px after the status, or gets no width when the status fills the
        // line.
        second = second.withTrimmedLeft (juce::jmin (statusWidth + 8.0f, second.getWidth()));
    }

    g.setFont (uiFont (12.0f, FontWeight::Regular, 0.0f));
    g.setColour (Palette::ink.withAlpha ((juce::uint8) 0x8c));
    g.drawText (content.subtitle, second, juce::Justification::topLeft, true);
}
} // namespace velm::ui
