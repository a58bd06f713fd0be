/*
 * Runs one timer for a whole list of components. After start has hidden and lowered them, a tick
 * works out their progress from the time since the start, so late ticks skip ahead instead of
 * slowing the run. The last tick sets exact final values and stops.
 */
#include "ui/widgets/Reveal.h"

#include "ui/look/Easing.h"
#include "ui/widgets/AnimationClock.h"

namespace velm::ui
{
namespace
{
constexpr double firstDelayMs = 70.0;
constexpr double staggerMs = 40.0;
constexpr double runMs = 550.0;
constexpr float riseDistance = 10.0f;

int alphaByte (float alpha)
{
    return juce::roundToInt (alpha * 255.0f);
}
} // namespace

Reveal::~Reveal()
{
    if (isTimerRunning())
        animationStopped();

    stopTimer();
}

void Reveal::start (const std::vector<juce::Component*>& components)
{
    items.clear();

    for (auto* component : components)
    {
        component->setAlpha (0.0f);
        component->setTransform (juce::AffineTransform::translation (0.0f, riseDistance));
        items.emplace_back (component);
    }

    startMs = animationTimeMs();

    // A restart during a run must not count the same timer twice.
    if (! isTimerRunning())
        animationStarted();

    startTimer (16);
}

void Reveal::timerCallback()
{
    auto elapsed = animationTimeMs() - startMs;
    auto finished = true;

    for (size_t i = 0; i < items.size(); ++i)
    {
        auto* component = items[i].getComponent();

        if (component == nullptr)
            continue;

        // The third item waits 150 ms, so at 425 ms f is 0.5 and alpha 0.8; before its turn f is
        // negative and alpha clamps to 0.
        auto f = (float) ((elapsed - (firstDelayMs + staggerMs * (double) i)) / runMs);
        auto alpha = juce::jlimit (0.0f, 1.0f, 1.6f * f);

        // Compares in steps of 1/255 to spare setAlpha calls that would change nothing visible.
        if (alphaByte (alpha) != alphaByte (component->getAlpha()))
            component->setAlpha (alpha);

        component->setTransform (juce::AffineTransform::translation (0.0f, riseDistance * (1.0f - easeOutQuart (f))));
        finished = finished && f >= 1.0f;
    }

    if (! finished)
        return;

    for (auto& item : items)
    {
        if (auto* component = item.getComponent())
        {
            component->setAlpha (1.0f);
            component->setTransform ({});
        }
    }

    if (isTimerRunning())
        animationStopped();

    stopTimer();
}
} // namespace velm::ui
