/*
 * Draws one line of text that blends from translucent to strong ink with Clickable's hover amount;
 * a new text shows at the next paint, which setText requests.
 */
#include "ui/widgets/FootLink.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

namespace velm::ui
{
FootLink::FootLink() : Clickable (0.2f) {}

void FootLink::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void FootLink::paint (juce::Graphics& g)
{
    g.setColour (Palette::ink.withAlpha ((juce::uint8) 0xb2).interpolatedWith (Palette::inkStrong, hoverAmount()));
    g.setFont (uiFont (13.0f, FontWeight::SemiBold, 0.0f));
    g.drawText (text, getLocalBounds().toFloat(), juce::Justification::centredLeft, false);
}
} // namespace velm::ui
