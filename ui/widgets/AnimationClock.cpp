/*
 * Hands the animations one shared, replaceable clock and counts how many of them run.
 */
#include "ui/widgets/AnimationClock.h"

#include <juce_core/juce_core.h>

namespace velm::ui
{
namespace
{
std::function<double()>& installedSource()
{
    // Being local to the function, the source is constructed on first use, whatever the
    // initialisation order of other globals.
    static std::function<double()> source;
    return source;
}

int running = 0;
} // namespace

double animationTimeMs()
{
    if (auto& source = installedSource())
        return source();

    return juce::Time::getMillisecondCounterHiRes();
}

void setAnimationTimeSource (std::function<double()> source)
{
    installedSource() = std::move (source);
}
int runningAnimations()
{
    return running;
}

void animationStarted()
{
    ++running;
}

void animationStopped()
{
    --running;
}
} // namespace velm::ui
