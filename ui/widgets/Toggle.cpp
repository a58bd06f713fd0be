/*
 * Paints a switch whose knob position and track colour come from one eased value. Click, state
 * change and paint all pass the toggle state to it. Repeating that is harmless because Smoothed
 * ignores the target it already has; otherwise each paint would start another transition.
 */
#include "ui/widgets/Toggle.h"

#include "ui/look/Palette.h"

namespace velm::ui
{
Toggle::Toggle() : juce::Button ({})
{
    setClickingTogglesState (true);
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
}

void Toggle::followToggleState()
{
    position.setTarget (getToggleState() ? 1.0f : 0.0f);
}

void Toggle::clicked()
{
    followToggleState();
}

void Toggle::buttonStateChanged()
{
    followToggleState();
}

void Toggle::paintButton (juce::Graphics& g, bool isHighlighted, bool)
{
    // A toggle state set without notification reaches the animation here.
    followToggleState();

    auto p = position.value();
    juce::Rectangle<float> track (((float) getWidth() - 38.0f) / 2.0f, ((float) getHeight() - 22.0f) / 2.0f, 38.0f,
                                  22.0f);

    g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x1f).interpolatedWith (Palette::accent, p));
    g.fillRoundedRectangle (track, 11.0f);

    if (isHighlighted)
    {
        g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x40));
        g.drawRoundedRectangle (track, 11.0f, 1.0f);
    }

    g.setColour (p > 0.5f ? Palette::onAccent : Palette::paper);
    // The knob moves from 3 to 19 px into the 38 px track, leaving 3 px free at either end.
    g.fillEllipse (track.getX() + 3.0f + 16.0f * p, track.getY() + 3.0f, 16.0f, 16.0f);
}
} // namespace velm::ui
