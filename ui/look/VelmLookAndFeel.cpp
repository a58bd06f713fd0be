/*
 * Gives the framework's own widgets the program's colours and fonts. The constructor fills the
 * colour table that stock components look up, while the overrides draw scroll bars and call-out
 * backgrounds straight from the palette and swap the typeface of default-font text.
 */
#include "ui/look/VelmLookAndFeel.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

namespace velm::ui
{
// The base class has set up its own colour scheme by now, so these entries replace its values; ids
// not listed keep them.
VelmLookAndFeel::VelmLookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, Palette::canvas);
    setColour (juce::DocumentWindow::textColourId, Palette::ink);
    setColour (juce::AlertWindow::backgroundColourId, Palette::paper);
    setColour (juce::AlertWindow::textColourId, Palette::ink);
    setColour (juce::AlertWindow::outlineColourId, Palette::sienna.withAlpha ((juce::uint8) 0x4c));
    setColour (juce::TextButton::buttonColourId, Palette::accent);
    setColour (juce::TextButton::textColourOffId, Palette::onAccent);
    setColour (juce::TextButton::textColourOnId, Palette::onAccent);
    setColour (juce::ScrollBar::thumbColourId, Palette::ink.withAlpha ((juce::uint8) 0x40));
    setColour (juce::PopupMenu::backgroundColourId, Palette::paper);
    setColour (juce::PopupMenu::textColourId, Palette::ink);
    setColour (juce::PopupMenu::headerTextColourId, Palette::sienna);
    setColour (juce::PopupMenu::highlightedBackgroundColourId, Palette::accent.withAlpha ((juce::uint8) 0x59));
    setColour (juce::PopupMenu::highlightedTextColourId, Palette::inkStrong);
}

int VelmLookAndFeel::getDefaultScrollbarWidth()
{
    // drawScrollbar takes 3 pixels off either side, which leaves a thumb 4 wide whose corner
    // radius of 2 makes its ends fully round.
    return 10;
}

void VelmLookAndFeel::drawScrollbar (juce::Graphics& g, juce::ScrollBar&, int x, int y, int width, int height,
                                     bool isVertical, int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown)
{
    // Pressed is tested first because the mouse is usually over the bar as well while it is held
    // down.
    if (isMouseDown)
        g.setColour (Palette::sienna.withAlpha ((juce::uint8) 0x99));
    else
        g.setColour (Palette::ink.withAlpha ((juce::uint8) (isMouseOver ? 0x59 : 0x2e)));

    // The thumb's start and size run along the bar, so they are y and height when vertical, x and
    // width otherwise. The inset applies across the bar and stops at 0 on very thin ones.
    auto thumb = isVertical ? juce::Rectangle<int> (x + 3, thumbStart, juce::jmax (width - 6, 0), thumbSize)
                            : juce::Rectangle<int> (thumbStart, y + 3, thumbSize, juce::jmax (height - 6, 0));
    g.fillRoundedRectangle (thumb.toFloat(), 2.0f);
}

juce::Typeface::Ptr VelmLookAndFeel::getTypefaceForFont (const juce::Font& font)
{
    // The framework never reports a height below its minimum, so the font's own height is used as is.
    if (font.getTypefaceName() == juce::Font::getDefaultSansSerifFontName())
        return uiFont (font.getHeight(), font.isBold() ? FontWeight::Bold : FontWeight::Regular, 0.0f).getTypefacePtr();

    // Fonts that name a typeface of their own keep the framework's lookup.
    return juce::LookAndFeel_V4::getTypefaceForFont (font);
}

void VelmLookAndFeel::drawCallOutBoxBackground (juce::CallOutBox&, juce::Graphics& g, const juce::Path& path,
                                                juce::Image&)
{
    // The shadow is the same shape 4 pixels lower; the paper drawn next covers all of it but the
    // lower rim.
    g.setColour (Palette::black.withAlpha ((juce::uint8) 0x24));
    g.fillPath (path, juce::AffineTransform::translation (0.0f, 4.0f));
    g.setColour (Palette::paper);
    g.fillPath (path);
    g.setColour (Palette::sienna.withAlpha ((juce::uint8) 0x4c));
    g.strokePath (path, juce::PathStrokeType (1.0f));
}
} // namespace velm::ui
