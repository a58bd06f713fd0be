/*
 * Measures and paints a button in four styles. The setters only store a value and repaint, so a
 * layout has to ask idealWidth again after a change of text, style, arrow or badge. Button state
 * changes steer the hover animation, whose ticks repaint the button, and paintButton hands the
 * eased amount to the current style's painter. The paddings in idealWidth have to stay in step
 * with the offsets in the painters.
 */
#include "ui/widgets/VelmButton.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

namespace velm::ui
{
namespace
{
juce::Font primaryFont()
{
    return uiFont (12.5f, FontWeight::ExtraBold, 0.02f);
}
juce::Font secondaryFont()
{
    return uiFont (13.0f, FontWeight::SemiBold, 0.0f);
}
juce::Font linkFont()
{
    return uiFont (12.0f, FontWeight::ExtraBold, 0.12f);
}
juce::Font tabFont()
{
    return uiFont (14.0f, FontWeight::SemiBold, 0.007f);
}

const juce::String arrowText = juce::String::charToString ((juce::juce_wchar) 0x2192);

int wholeWidth (const juce::Font& font, const juce::String& text)
{
    // Cuts off the fraction of the width, so the paddings in idealWidth must leave at least a
    // pixel to spare.
    return (int) textWidth (font, text);
}
} // namespace

VelmButton::VelmButton (const juce::String& buttonText, Style initialStyle)
    : juce::Button (buttonText), style (initialStyle)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (true);
}

void VelmButton::setStyle (Style newStyle)
{
    style = newStyle;
    repaint();
}

void VelmButton::setSelected (bool shouldBeSelected)
{
    selected = shouldBeSelected;
    repaint();
}

void VelmButton::setArrow (bool shouldShowArrow)
{
    arrow = shouldShowArrow;
    repaint();
}

void VelmButton::setProgress (float newProgress)
{
    progress = newProgress;
    repaint();
}

void VelmButton::setBadge (int newBadge)
{
    badge = newBadge;
    repaint();
}

int VelmButton::idealWidth() const
{
    auto label = getButtonText();

    switch (style)
    {
        case Style::Primary:
            // paintPrimary keeps 32 px clear of text, which leaves 2 px to spare; the arrow's 24
            // px are its 16 px box and a gap of 8.
            return wholeWidth (primaryFont(), label) + 34 + (arrow ? 24 : 0);
        case Style::Secondary:
            return wholeWidth (secondaryFont(), label) + 34;
        case Style::Link:
            // Measured in upper case because that is how paintLink draws it; its arrow ends 27 px
            // after the text at full hover, within the 28 added.
            return wholeWidth (linkFont(), label.toUpperCase()) + 28;
        case Style::Tab:
            // The 26 px are the 20 px badge and the 6 px gap that paintTab takes from the text's
            // room.
            return wholeWidth (tabFont(), label) + 40 + (badge >= 1 ? 26 : 0);
    }

    return 100;
}

void VelmButton::buttonStateChanged()
{
    // isEnabled() is false inside a disabled parent too.
    auto state = getState();
    // The pressed state counts as hovering, so the highlight does not fade while the mouse button
    // is held.
    hover.setTarget (isEnabled() && (state == buttonOver || state == buttonDown) ? 1.0f : 0.0f);
}

void VelmButton::paintButton (juce::Graphics& g, bool, bool)
{
    auto h = hover.value();
    auto dimmed = ! isEnabled();

    // The layer fades the finished drawing as a whole; fading each shape by itself would let
    // overlapping ones show through. It has to be closed below, so the cases must not return
    // early.
    if (dimmed)
        g.beginTransparencyLayer (0.45f);

    switch (style)
    {
        case Style::Primary:
            paintPrimary (g, h);
            break;
        case Style::Secondary:
            paintSecondary (g, h);
            break;
        case Style::Link:
            paintLink (g, h);
            break;
        case Style::Tab:
            paintTab (g, h);
            break;
    }

    if (dimmed)
        g.endTransparencyLayer();
}

void VelmButton::paintPrimary (juce::Graphics& g, float h)
{
    auto w = (float) getWidth();
    auto ht = (float) getHeight();
    auto o = juce::jmax (w - 1.0f, 0.0f);
    auto m = juce::jmax (ht - 1.0f, 0.0f);
    juce::Rectangle<float> pill (0.5f, 0.5f, o, m);
    auto radius = m / 2.0f;

    if (isEnabled())
    {
        g.setColour (withClampedAlpha (Palette::accent, 0.18f + 0.12f * h));
        g.fillRoundedRectangle (-0.5f, 3.5f, o + 2.0f, m, radius);
    }

    auto fill = juce::ColourGradient::vertical (Palette::accentLight, 0.5f, Palette::accentDeep, m + 0.5f);
    // At a height of 40 the gradient runs from 0.5 to 39.5, and the plain accent falls at about
    // 16.9.
    fill.addColour (0.42, Palette::accent);
    g.setGradientFill (fill);
    g.fillRoundedRectangle (pill, radius);

    if (h > 0.0f && ! isDown())
    {
        g.setColour (withClampedAlpha (Palette::white, 0.08f * h));
        g.fillRoundedRectangle (pill, radius);
    }

    g.setColour (Palette::onAccent);
    g.setFont (primaryFont());
    auto inner = juce::jmax (w - 32.0f, 0.0f);

    if (arrow)
    {
        // At a width of 138, inner is 106: the arrow's box starts at 106, moves to 110 on hover,
        // and the text keeps 90 px.
        auto arrowWidth = juce::jmin (inner, 16.0f);
        g.drawText (arrowText, juce::Rectangle<float> (16.0f + inner - arrowWidth + 4.0f * h, 0.0f, arrowWidth, ht),
                    juce::Justification::centred, false);
        g.drawText (getButtonText(), juce::Rectangle<float> (16.0f, 0.0f, inner - arrowWidth, ht),
                    juce::Justification::centredLeft, true);
    }
    else
    {
        g.drawText (getButtonText(), juce::Rectangle<float> (16.0f, 0.0f, inner, ht), juce::Justification::centred,
                    true);
    }
}

void VelmButton::paintSecondary (juce::Graphics& g, float h)
{
    auto o = juce::jmax ((float) getWidth() - 1.0f, 0.0f);
    auto m = juce::jmax ((float) getHeight() - 1.0f, 0.0f);
    juce::Rectangle<float> pill (0.5f, 0.5f, o, m);
    auto radius = m / 2.0f;

    g.setColour (withClampedAlpha (Palette::inkStrong, 0.04f * h));
    g.fillRoundedRectangle (pill, radius);

    // Zero passes this test but fills no width; the initial -1 skips the bar.
    if (progress >= 0.0f)
    {
        // The clip rounds the bar's ends to the pill; the saved state ends with this block, so the
        // outline and text below are drawn without that clip.
        juce::Graphics::ScopedSaveState saved (g);
        juce::Path shape;
        shape.addRoundedRectangle (pill, radius);
        g.reduceClipRegion (shape);
        g.setColour (Palette::sienna.withAlpha ((juce::uint8) 0x47));
        g.fillRect (pill.withWidth (juce::jlimit (0.0f, 1.0f, progress) * o));
    }

    g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x38).interpolatedWith (Palette::sienna, h));
    g.drawRoundedRectangle (pill, radius, 1.0f);

    g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0xc7).interpolatedWith (Palette::inkStrong, h));
    g.setFont (secondaryFont());
    g.drawText (getButtonText(), getLocalBounds().toFloat(), juce::Justification::centred, true);
}

void VelmButton::paintLink (juce::Graphics& g, float h)
{
    auto ht = (float) getHeight();
    auto font = linkFont();
    auto label = getButtonText().toUpperCase();
    auto w = textWidth (font, label);

    g.setColour (Palette::sienna);
    g.setFont (font);
    g.drawText (label, juce::Rectangle<float> (0.0f, 0.0f, w + 2.0f, ht), juce::Justification::centredLeft, false);
    g.drawText (arrowText, juce::Rectangle<float> (w + 6.0f + 5.0f * h, 0.0f, 16.0f, ht),
                juce::Justification::centredLeft, false);
}

void VelmButton::paintTab (juce::Graphics& g, float h)
{
    auto w = (float) getWidth();
    auto ht = (float) getHeight();

    auto background = selected ? 0.14f : 0.07f * h;

    if (selected || background > 0.001f)
    {
        g.setColour (withClampedAlpha (Palette::sienna, background));
        g.fillRoundedRectangle (0.0f, 0.0f, w, ht, 8.0f);
    }

    auto textColour = selected
                          ? Palette::inkStrong
                          : Palette::inkStrong.withAlpha ((juce::uint8) 0xd1).interpolatedWith (Palette::inkStrong, h);
    auto room = juce::jmax (w - 28.0f, 0.0f);

    if (badge > 0)
    {
        auto k = juce::jmin (room, 20.0f);
        // In a tab 126 wide the badge spans 92 to 112, ending 14 px from the edge. With less than
        // 20 px of room it keeps its size and is centred on what there is.
        juce::Rectangle<float> pill (room + 14.0f - k + (k - 20.0f) / 2.0f, (ht - 18.0f) / 2.0f, 20.0f, 18.0f);
        g.setColour (Palette::accent);
        g.fillRoundedRectangle (pill, 9.0f);
        g.setColour (Palette::onAccent);
        g.setFont (monoFont (10.5f, 0.0f));
        g.drawText (juce::String (badge), pill, juce::Justification::centred, false);
        room -= k;
        // Takes the gap only as far as room is left, so the text width cannot go negative.
        room -= juce::jmin (room, 6.0f);
    }

    g.setColour (textColour);
    g.setFont (tabFont());
    g.drawText (getButtonText(), juce::Rectangle<float> (14.0f, 0.0f, room, ht), juce::Justification::centredLeft,
                true);
}
} // namespace velm::ui
