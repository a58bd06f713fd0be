/*
 * Lays out and paints a one-line strip: two buttons packed against the right end, then the title
 * and subtitle in what is left of them. paint() takes its text width from the left button's
 * position, so resized() has to run again whenever a button's text changes its ideal width.
 */
#include "ui/cards/StatusStrip.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

namespace velm::ui
{
StatusStrip::StatusStrip()
{
    addAndMakeVisible (left);
    addAndMakeVisible (right);
}

void StatusStrip::setTitle (const juce::String& newTitle)
{
    title = newTitle;
    repaint();
}

void StatusStrip::setSubtitle (const juce::String& newSubtitle)
{
    subtitle = newSubtitle;
    repaint();
}

void StatusStrip::resized()
{
    const auto y = (getHeight() - 34) / 2;

    // At width 400 with ideal widths 100 and 120, the right button spans 288 to 388 and the left
    // one 158 to 278. A button wider than its slot keeps its width and is centred on the slot.
    auto available = juce::jmax (getWidth() - 24, 0);
    auto rightWidth = right.idealWidth();
    auto taken = juce::jmin (available, rightWidth);
    right.setBounds ((taken - rightWidth) / 2 + available - taken + 12, y, rightWidth, 34);

    available -= taken;
    available -= juce::jmin (available, 10);
    auto leftWidth = left.idealWidth();
    taken = juce::jmin (available, leftWidth);
    left.setBounds (available + (taken - leftWidth) / 2 - taken + 12, y, leftWidth, 34);
}

void StatusStrip::paint (juce::Graphics& g)
{
    auto w = (float) getWidth();
    auto h = (float) getHeight();
    juce::Rectangle<float> outline (0.5f, 0.5f, w - 1.0f, h - 1.0f);
    g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x09));
    g.fillRoundedRectangle (outline, 14.0f);
    g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x17));
    g.drawRoundedRectangle (outline, 14.0f, 1.0f);

    // From 45 pixels of width up this is the left button's x minus 41, so text starting at 22.5
    // ends 18.5 pixels before the button.
    auto textWidthLeft = juce::jmax (w - 1.0f - 44.0f, 0.0f) - (w - (float) left.getX()) + 4.0f;
    auto titleWidth = juce::jmax (textWidthLeft, 0.0f);
    auto titleFont = uiFont (17.0f, FontWeight::ExtraBold, -0.01f);
    g.setFont (titleFont);
    g.setColour (Palette::inkStrong);
    g.drawText (title, juce::Rectangle<float> (22.5f, 0.0f, titleWidth, h), juce::Justification::centredLeft, true);

    auto used = juce::jmin (textWidth (titleFont, title), titleWidth) + 14.0f;
    g.setFont (uiFont (13.0f, FontWeight::Regular, 0.0f));
    g.setColour (Palette::ink.withAlpha ((juce::uint8) 0x99));
    g.drawText (subtitle, juce::Rectangle<float> (22.5f + used, 0.0f, juce::jmax (titleWidth - used, 0.0f), h),
                juce::Justification::centredLeft, true);
}
} // namespace velm::ui
