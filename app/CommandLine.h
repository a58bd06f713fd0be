#pragma once

#include "ui/main/MainComponent.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace velm
{
/** Start-up options and the deep links found on the command line. */
struct CommandLine
{
    /** Runs a function after a delay in milliseconds, on the message thread. */
    using Schedule = std::function<void (int delayMs, std::function<void()> action)>;

    /** The program's schedule: `juce::Timer::callAfterDelay`. */
    static void afterDelay (int delayMs, std::function<void()> action);

    /** Applies the options once, at the end of start-up: those without a delay at once,
        the others through `schedule`. Delayed actions on the window do nothing once it is
        gone, and those on the state nothing once the state is. Then every parameter that
        is a deep link is logged and handed to the main component, and "--page=admin" to
        the staff console.
    */
    static void applyStartupOptions (const juce::StringArray& parameters, AppState& state, ui::MainComponent& main,
                                     const Schedule& schedule = afterDelay);
};
} // namespace velm
