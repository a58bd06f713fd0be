#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm::ui
{
/** The program's look-and-feel, installed as the default at start-up. */
class VelmLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    VelmLookAndFeel();

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmLookAndFeel)
};
} // namespace velm::ui
