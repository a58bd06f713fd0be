#pragma once

#include "ui/main/MainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm
{
/** Start-up options and the deep links found on the command line. */
struct CommandLine
{
    /** Applies the options once, at the end of start-up, then hands every parameter that
        is a deep link to the main component, then hands over to the staff console.
    */
    static void applyStartupOptions (const juce::StringArray& parameters, AppState& state, ui::MainComponent& main);

    /** Delay before "--snapshot=" takes its pictures, so the first refresh can land. */
    static constexpr int snapshotDelayMs = 16000;
};
} // namespace velm
