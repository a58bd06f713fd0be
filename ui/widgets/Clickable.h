#pragma once

#include "ui/widgets/Smoothed.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace velm::ui
{
/** Base of every hoverable card and row: an animated hover amount that repaints the whole
    component, a pointing-hand cursor and a click callback. It takes no keyboard focus.
*/
class Clickable : public juce::Component
{
public:
    /** Called on a release over the component (children included) that ended no drag. */
    std::function<void()> onClick;

    /** The hover amount 0..1 that subclasses paint with. */
    Smoothed& hoverAnimation() noexcept { return hover; }

    void mouseEnter (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

protected:
    explicit Clickable (float hoverSeconds);

    float hoverAmount() const noexcept { return hover.value(); }

private:
    Smoothed hover;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Clickable)
};
} // namespace velm::ui
