#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace velm
{
/** The program's log files: "velm" + local date and time + ".log" in the "Logs" folder. */
struct LogFiles
{
    /** Deletes every "velm*.log" directly in the folder after the newest `keep`,
        newest first by modification time (a file without a readable time counts as 0).
    */
    static void pruneOldLogs (const juce::File& folder, int keep = 20);

    /** A date-stamped logger in the folder, its first line "Orvo Velm 0.2.5". It is made
        even when the folder cannot be created; its lines then go nowhere.
    */
    static std::unique_ptr<juce::FileLogger> createLogger (const juce::File& folder);
};
} // namespace velm
