#include "app/LogFiles.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace velm
{
namespace
{
// Names sort the opposite way to their times, so a prune by name would keep the wrong ones.
juce::Array<juce::File> makeLogs (const juce::File& folder, int count)
{
    juce::Array<juce::File> logs;
    auto now = juce::Time::getCurrentTime();

    for (int i = 0; i < count; ++i)
    {
        auto log = folder.getChildFile ("velm-" + juce::String (count - i).paddedLeft ('0', 3) + ".log");
        log.replaceWithText ("x");
        log.setLastModificationTime (now - juce::RelativeTime::hours (i + 1));
        logs.add (log);
    }

    return logs;
}
} // namespace

TEST (LogFiles, KeepsTwentyOlderLogs)
{
    test::TempHome home;
    auto folder = home.folder().getChildFile ("Logs");
    folder.createDirectory();
    auto logs = makeLogs (folder, 20);

    LogFiles::pruneOldLogs (folder);

    for (auto& log : logs)
        EXPECT_TRUE (log.existsAsFile()) << log.getFileName();
}

TEST (LogFiles, PrunesTwentyFiveToTheNewestTwentyByModificationTime)
{
    test::TempHome home;
    auto folder = home.folder().getChildFile ("Logs");
    folder.createDirectory();
    auto logs = makeLogs (folder, 25);
    auto other = folder.getChildFile ("notes.txt");
    other.replaceWithText ("not a log");

    LogFiles::pruneOldLogs (folder);

    for (int i = 0; i < logs.size(); ++i)
        EXPECT_EQ (logs[i].existsAsFile(), i < 20) << logs[i].getFileName();

    EXPECT_TRUE (other.existsAsFile());
}

TEST (LogFiles, LoggerStartsWithTheWelcomeLine)
{
    test::TempHome home;
    auto folder = home.folder().getChildFile ("Logs");
    auto logger = LogFiles::createLogger (folder);
    logger->logMessage ("second line");

    auto file = logger->getLogFile();
    EXPECT_TRUE (file.getFileName().startsWith ("velm"));
    EXPECT_TRUE (file.getFileName().endsWith (".log"));
    EXPECT_TRUE (file.loadFileAsString().contains ("Orvo Velm 0.2.5"));
}

TEST (LogFiles, LoggerWithoutAUsableFolderStillLogs)
{
    test::TempHome home;
    auto blocker = home.folder().getChildFile ("Logs");
    blocker.replaceWithText ("a file where the folder should be");

    auto logger = LogFiles::createLogger (blocker);
    ASSERT_NE (logger, nullptr);
    logger->logMessage ("goes nowhere");
}
} // namespace velm
