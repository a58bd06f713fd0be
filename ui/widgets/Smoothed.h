#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm::ui
{
/** One animated value of a widget (hover amount, switch position), eased towards its target
    over a fixed duration on a 16 ms timer. The timer runs only during a transition; each
    step repaints the whole owner.
*/
class Smoothed final : public juce::Timer
{
public:
    Smoothed (juce::Component& owner, float durationSeconds);
    ~Smoothed() override;

    /** Starts a transition from the current value; the target it already has is ignored. */
    void setTarget (float newTarget);

    float value() const noexcept { return current; }
    float targetValue() const noexcept { return target; }

    void timerCallback() override;

private:
    juce::Component& owner;
    float duration;
    float current = 0.0f;
    float from = 0.0f;
    float target = 0.0f;
    double startMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Smoothed)
};
} // namespace velm::ui
