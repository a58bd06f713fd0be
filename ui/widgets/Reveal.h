#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <vector>

namespace velm::ui
{
/** The staggered entrance of a page's cards after a rebuild: each card fades in and settles
    10 px upwards over 550 ms, the first 70 ms after the start and each further one 40 ms
    later. Cards deleted on the way are skipped. Destroying it stops the animation.
*/
class Reveal final : public juce::Timer
{
public:
    Reveal() = default;
    ~Reveal() override;

    /** Drops any earlier list and animates these components, in display order. */
    void start (const std::vector<juce::Component*>& components);

    void timerCallback() override;

private:
    std::vector<juce::Component::SafePointer<juce::Component>> items;
    double startMs = 0.0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Reveal)
};
} // namespace velm::ui
