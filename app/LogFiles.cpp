/*
 * Keeps the log folder bounded and opens a new log in it, whose first line is the program's name
 * and version.
 */
#include "app/LogFiles.h"

#include "site/SiteConstants.h"

#include <algorithm>

namespace velm
{
void LogFiles::pruneOldLogs (const juce::File& folder, int keep)
{
    auto logs = folder.findChildFiles (juce::File::findFiles, false, "velm*.log");

    std::vector<std::pair<juce::int64, juce::File>> byTime;

    for (auto& log : logs)
        byTime.emplace_back (std::max<juce::int64> (0, log.getLastModificationTime().toMilliseconds()), log);

    // Files with equal times keep the order in which the folder listed them.
    std::stable_sort (byTime.begin(), byTime.end(),
                      [] (const auto& a, const auto& b) { return a.first > b.first; });

    // With 23 files and a keep of 20, indexes 20 to 22 are deleted; a negative keep counts as 0
    // and deletes all.
    for (size_t i = (size_t) std::max (0, keep); i < byTime.size(); ++i)
        byTime[i].second.deleteFile();
}

std::unique_ptr<juce::FileLogger> LogFiles::createLogger (const juce::File& folder)
{
    auto welcome = juce::String (identity::applicationName) + " " + identity::applicationVersion;
    return std::unique_ptr<juce::FileLogger> (
        juce::FileLogger::createDateStampedLogger (folder.getFullPathName(), "velm", ".log", welcome));
}
} // namespace velm
