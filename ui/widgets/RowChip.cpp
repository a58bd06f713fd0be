/*
 * Paints a tinted, outlined pill whose fill and outline strengthen with Clickable's hover amount,
 * while the text colour stays fixed.
 */
#include "ui/widgets/RowChip.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

namespace velm::ui
{
RowChip::RowChip() : Clickable (0.2f) {}

void RowChip::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void RowChip::paint (juce::Graphics& g)
{
    auto h = hoverAmount();
    auto o = juce::jmax ((float) getWidth() - 1.0f, 0.0f);
    auto m = juce::jmax ((float) getHeight() - 1.0f, 0.0f);
    // The half-pixel inset keeps the 1 px outline inside the bounds; at a height of 24 the pill is
    // 23 high and its ends have a radius of 11.5.
    juce::Rectangle<float> pill (0.5f, 0.5f, o, m);

    g.setColour (withClampedAlpha (Palette::sienna, 0.1f + 0.12f * h));
    g.fillRoundedRectangle (pill, m / 2.0f);
    g.setColour (withClampedAlpha (Palette::sienna, 0.6f + 0.4f * h));
    g.drawRoundedRectangle (pill, m / 2.0f, 1.0f);

    g.setColour (Palette::sienna);
    g.setFont (uiFont (11.5f, FontWeight::SemiBold, 0.0f));
    g.drawText (text, juce::Rectangle<float> (10.5f, 0.5f, juce::jmax (o - 20.0f, 0.0f), m),
                juce::Justification::centred, true);
}
} // namespace velm::ui
