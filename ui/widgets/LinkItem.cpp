/*
 * Paints a row whose background tint, text colour and arrow all follow the one hover amount kept
 * by Clickable.
 */
#include "ui/widgets/LinkItem.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

namespace velm::ui
{
LinkItem::LinkItem() : Clickable (0.25f) {}

void LinkItem::setText (const juce::String& newText)
{
    text = newText;
    repaint();
}

void LinkItem::paint (juce::Graphics& g)
{
    auto h = hoverAmount();
    auto w = (float) getWidth();
    auto ht = (float) getHeight();

    g.setColour (withClampedAlpha (Palette::inkStrong, 0.05f * h));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 8.0f);

    g.setColour (Palette::ink.withAlpha ((juce::uint8) 0xcc).interpolatedWith (Palette::inkStrong, h));
    g.setFont (uiFont (14.0f, FontWeight::SemiBold, 0.0f));
    g.drawText (text, juce::Rectangle<float> (10.0f, 0.0f, juce::jmax (w - 20.0f, 0.0f), ht),
                juce::Justification::centredLeft, true);

    // The arrow gives way in narrow rows: 16 px from a width of 36, 10 px at 30, none at 20 or
    // less.
    auto arrowWidth = juce::jlimit (0.0f, 16.0f, w - 20.0f);
    g.setColour (withClampedAlpha (Palette::sienna, h));
    // At a width of 200 the arrow's box moves from x 168 at rest to 174, ending 10 px from the
    // edge.
    g.drawText (juce::String::charToString ((juce::juce_wchar) 0x2192),
                juce::Rectangle<float> (w - 10.0f - arrowWidth - 6.0f * (1.0f - h), 0.0f, arrowWidth, ht),
                juce::Justification::centredRight, false);
}
} // namespace velm::ui
