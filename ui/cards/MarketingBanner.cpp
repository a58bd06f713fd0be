/*
 * Shares a single line of width out from the right: first the close button, then the call to
 * action, and the message gets what is left. setContent stores the texts and triggers both halves
 * of the work: resized() places the button, and paint() draws the texts clear of the room it
 * takes.
 */
#include "ui/cards/MarketingBanner.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

namespace velm::ui
{
MarketingBanner::MarketingBanner() : Clickable (0.2f)
{
    addAndMakeVisible (dismiss);
}

void MarketingBanner::setContent (const Content& newContent)
{
    content = newContent;
    // The dismissible flag takes effect in resized(), so it has to run here even when the size has
    // not changed.
    resized();
    repaint();
}

void MarketingBanner::resized()
{
    // The button is centred in a strip of up to 40 px at the right end; at a width of 400 its x is
    // 400 - 40 + 8 = 368.
    auto end = juce::jmin (getWidth(), 40);
    dismiss.setBounds (getWidth() - end + (end - 24) / 2, (getHeight() - 24) / 2, 24, 24);
    dismiss.setVisible (content.dismissible);
}

void MarketingBanner::paint (juce::Graphics& g)
{
    auto a = hoverAmount();
    auto w = (float) getWidth();
    auto h = (float) getHeight();
    auto neutral = content.tone == "neutral";
    juce::Rectangle<float> surface (0.5f, 0.5f, w - 1.0f, h - 1.0f);

    g.setColour (neutral ? withClampedAlpha (Palette::inkStrong, 0.05f + 0.03f * a)
                         : withClampedAlpha (Palette::sienna, 0.1f + 0.05f * a));
    g.fillRoundedRectangle (surface, 10.0f);
    g.setColour (neutral ? Palette::inkStrong.withAlpha ((juce::uint8) 0x24)
                         : Palette::sienna.withAlpha ((juce::uint8) 0x73));
    g.drawRoundedRectangle (surface, 10.0f, 1.0f);

    // At a width of 400 with a close button 333 px remain, so the texts end at 18.5 + 333 = 351.5,
    // before the button at 368.
    auto textWidthLeft = juce::jmax (w - 1.0f - 36.0f, 0.0f) - (content.dismissible ? 30.0f : 0.0f);

    if (content.cta.isNotEmpty())
    {
        auto label = content.cta.toUpperCase() + juce::String (juce::CharPointer_UTF8 (" \xe2\x86\x92"));
        auto font = uiFont (12.0f, FontWeight::ExtraBold, 0.12f);
        auto box = juce::jmax (juce::jmin (textWidthLeft, textWidth (font, label) + 22.0f), 0.0f);
        g.setFont (font);
        g.setColour (Palette::sienna);
        g.drawText (label, juce::Rectangle<float> (textWidthLeft + 18.5f - box + 3.0f * a, 0.5f, box, h - 1.0f),
                    juce::Justification::centredRight, false);
        // The message loses the label's box and then a gap of up to 14 px, which shrinks first
        // when little room is left.
        textWidthLeft -= box;
        textWidthLeft -= juce::jmin (juce::jmax (textWidthLeft, 0.0f), 14.0f);
    }

    g.setFont (uiFont (13.5f, FontWeight::SemiBold, 0.0f));
    g.setColour (neutral ? Palette::ink.withAlpha ((juce::uint8) 0xcc) : Palette::siennaDeep);
    g.drawText (content.message, juce::Rectangle<float> (18.5f, 0.5f, juce::jmax (textWidthLeft, 0.0f), h - 1.0f),
                juce::Justification::centredLeft, true);
}
} // namespace velm::ui
