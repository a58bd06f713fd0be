#pragma once

#include "ui/widgets/Smoothed.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm::ui
{
/** An on/off switch: a 38 x 22 track whose knob slides over when the toggle state changes. */
class Toggle final : public juce::Button
{
public:
    Toggle();

    /** The knob position 0..1 the switch paints with. */
    Smoothed& positionAnimation() noexcept { return position; }

protected:
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;
    void clicked() override;
    void buttonStateChanged() override;

private:
    void followToggleState();

    Smoothed position { *this, 0.18f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Toggle)
};
} // namespace velm::ui
