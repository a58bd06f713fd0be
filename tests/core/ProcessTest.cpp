/*
 * Starts real programs, sh and sleep, and checks how they are launched, what they inherit and how
 * their end is reported. The scripts write their findings to a file in a temporary home, which is
 * read after waitForExit() has succeeded. Some checks look into /proc and so need Linux.
 */
#include "platform/Process.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace velm::platform
{
TEST (SpawnedProcess, ArgumentsArriveUnchangedAndTheExitCodeComesBack)
{
    test::TempHome home;
    auto output = home.folder().getChildFile ("out");
    const juce::String tricky ("a b $(echo no) `echo no` 'q' \"q\" ;|&");

    // The "sh" after the script becomes $0, which makes the tricky text $1 and the path $2. printf
    // adds no newline, so the file must match exactly.
    auto process = SpawnedProcess::start ("sh", { "-c", "printf %s \"$1\" > \"$2\"; exit 7", "sh", tricky, output.getFullPathName() },
                                          {});

    ASSERT_NE (process, nullptr);
    ASSERT_TRUE (process->waitForExit (10000));
    EXPECT_EQ (process->getExitCode(), 7);
    EXPECT_EQ (output.loadFileAsString(), tricky);
}

TEST (SpawnedProcess, MissingProgramDoesNotStart)
{
    // A failed launch shows at once as a null pointer, not later as an exit code.
    EXPECT_EQ (SpawnedProcess::start ("velm-no-such-program", {}, {}), nullptr);
    EXPECT_FALSE (startDetached ("velm-no-such-program", {}));
}

TEST (SpawnedProcess, OwnProcessGroupAndSignalExitCode)
{
    auto process = SpawnedProcess::start ("sleep", { "30" }, { true });
    ASSERT_NE (process, nullptr);

    EXPECT_FALSE (process->waitForExit (0));
    // -1 stands for "still running". After the signal the code follows the shell's custom: 128 +
    // 15 = 143 for SIGTERM.
    EXPECT_EQ (process->getExitCode(), -1);
    EXPECT_EQ (::getpgid (process->getProcessId()), process->getProcessId());

    ::kill (process->getProcessId(), SIGTERM);
    ASSERT_TRUE (process->waitForExit (10000));
    EXPECT_EQ (process->getExitCode(), 128 + SIGTERM);
}

// A program must not keep this process's files (sockets, logs) open, nor inherit an ignored SIGPIPE.
TEST (SpawnedProcess, ProgramStartsWithoutOurFilesAndWithDefaultSignals)
{
    test::TempHome home;
    auto output = home.folder().getChildFile ("out");
    auto fd = ::open ("/dev/null", O_RDONLY);
    // 0 to 2 are the standard streams, which the program has open anyway.
    ASSERT_GE (fd, 3);
    // An ignored signal stays ignored across exec, so this must be set before the start.
    auto previous = std::signal (SIGPIPE, SIG_IGN);

    auto script = "if [ -e /proc/$$/fd/" + juce::String (fd) + " ]; then echo open; else echo closed; fi > \"$1\";"
                  " grep SigIgn /proc/$$/status >> \"$1\"";
    auto process = SpawnedProcess::start ("sh", { "-c", script, "sh", output.getFullPathName() }, {});

    std::signal (SIGPIPE, previous);
    ::close (fd);

    ASSERT_NE (process, nullptr);
    ASSERT_TRUE (process->waitForExit (10000));

    auto lines = juce::StringArray::fromLines (output.loadFileAsString().trim());
    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines[0], "closed");

    // SigIgn is a hexadecimal mask with signal n at bit n - 1; SIGPIPE, 13, is 0x1000.
    auto ignored = (juce::uint64) lines[1].fromFirstOccurrenceOf (":", false, false).trim().getHexValue64();
    EXPECT_EQ (ignored & (1ull << (SIGPIPE - 1)), 0u);
}

// A program whose chatter is not wanted writes to /dev/null, never to our terminal or log.
TEST (SpawnedProcess, DiscardedOutputGoesToDevNull)
{
    test::TempHome home;
    auto output = home.folder().getChildFile ("out");
    SpawnedProcess::Options options;
    options.discardOutput = true;

    // $$ remains the outer shell's id inside $( ), so its own streams are inspected, before echo
    // is redirected.
    auto script = "links=$(readlink /proc/$$/fd/1 /proc/$$/fd/2); echo \"$links\" > \"$1\"";
    auto process = SpawnedProcess::start ("sh", { "-c", script, "sh", output.getFullPathName() }, options);

    ASSERT_NE (process, nullptr);
    ASSERT_TRUE (process->waitForExit (10000));
    EXPECT_EQ (output.loadFileAsString(), "/dev/null\n/dev/null\n");
}
} // namespace velm::platform
