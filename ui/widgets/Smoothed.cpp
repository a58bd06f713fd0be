/*
 * Eases one value by elapsed time and repaints the owner on each tick; the timer's running state
 * decides when the shared animation count changes.
 */
#include "ui/widgets/Smoothed.h"

#include "ui/look/Easing.h"
#include "ui/widgets/AnimationClock.h"

namespace velm::ui
{
Smoothed::Smoothed (juce::Component& ownerToRepaint, float durationSeconds)
    : owner (ownerToRepaint), duration (durationSeconds)
{
}

Smoothed::~Smoothed()
{
    if (isTimerRunning())
        animationStopped();

    stopTimer();
}

void Smoothed::setTarget (float newTarget)
{
    if (juce::approximatelyEqual (newTarget, target))
        return;

    // Starting from the current value lets a hover reversed halfway turn back without a jump.
    from = current;
    target = newTarget;
    startMs = animationTimeMs();

    if (! isTimerRunning())
        animationStarted();

    startTimer (16);
}

void Smoothed::timerCallback()
{
    auto t = (float) ((animationTimeMs() - startMs) / (duration * 1000.0));
    current = from + (target - from) * easeOutQuart (t);

    if (t >= 1.0f)
    {
        // Sets the target exactly, whatever rounding the easing leaves.
        current = target;

        if (isTimerRunning())
            animationStopped();

        stopTimer();
    }

    owner.repaint();
}
} // namespace velm::ui
