#pragma once

#include "ui/widgets/AnimationClock.h"

#include <juce_events/juce_events.h>

namespace velm::ui::test
{
/** Animation time that moves only when the test moves it; restores the real counter on exit. */
class TestClock final
{
public:
    TestClock()
    {
        setAnimationTimeSource ([this] { return now; });
    }
    ~TestClock() { setAnimationTimeSource ({}); }

    void setMs (double ms) { now = ms; }

    /** Moves time to `ms` and runs one step of `timer`, as its 16 ms tick would. */
    void tickAt (double ms, juce::Timer& timer)
    {
        now = ms;
        timer.timerCallback();
    }

private:
    double now = 0.0;
};
} // namespace velm::ui::test
