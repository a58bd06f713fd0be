#pragma once

#include <juce_core/juce_core.h>

namespace velm
{
/** The question asked before quitting while downloads or installs run. */
struct QuitPrompt
{
    static constexpr const char* title = "Quit Orvo Velm?";
    static constexpr const char* quitButton = "Quit anyway";
    static constexpr const char* keepButton = "Keep going";

    /** True when a quit must ask first: jobs are active and no quit was confirmed yet. */
    static bool mustAsk (int activeJobs, bool quitConfirmed) { return activeJobs > 0 && ! quitConfirmed; }

    /** "1 download or install is still running. ..." / "3 downloads or installs are ...". */
    static juce::String message (int activeJobs);
};
} // namespace velm
