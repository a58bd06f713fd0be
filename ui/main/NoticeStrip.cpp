/*
 * Keeps a notice text with its tone and paints them as one centred line on a filled band with a
 * thin rule at its foot.
 */
#include "ui/main/NoticeStrip.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

namespace velm::ui
{
void NoticeStrip::setNotice (const juce::String& newText, bool shouldBeHighlighted)
{
    text = newText;
    highlighted = shouldBeHighlighted;
    repaint();
}

void NoticeStrip::paint (juce::Graphics& g)
{
    if (text.isEmpty())
        return;

    auto w = getWidth();
    auto h = getHeight();

    g.fillAll (highlighted ? Palette::paperWarm : Palette::paper);
    g.setColour (Palette::sienna.withAlpha ((juce::uint8) 0x40));
    g.fillRect (0, h - 1, w, 1);

    g.setColour (highlighted ? Palette::sienna : Palette::ink.withAlpha ((juce::uint8) 0xcc));
    g.setFont (uiFont (12.5f, FontWeight::SemiBold, 0.0f));
    // The text keeps 24 px free at each side; in a strip 40 px wide the width is held at 0 instead
    // of becoming -8.
    g.drawText (text, juce::Rectangle<int> (24, 0, juce::jmax (w - 48, 0), h), juce::Justification::centred, true);
}
} // namespace velm::ui
