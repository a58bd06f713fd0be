#pragma once

#include <functional>

namespace velm::ui
{
/** Time in milliseconds that every animation measures itself by: the high-resolution
    counter unless another source is installed. Message thread only.
*/
double animationTimeMs();

/** Makes animations read their time from `source` (a test clock, or a frozen clock that
    renders animation states); an empty function restores the high-resolution counter.
*/
void setAnimationTimeSource (std::function<double()> source);

/** How many animations (eased values and entrances) run now; at rest none does, and no
    timer of theirs is left running. Message thread only.
*/
int runningAnimations();

/** Kept by the animations themselves: one call as an animation's timer starts, one as it stops. */
void animationStarted();
void animationStopped();
} // namespace velm::ui
