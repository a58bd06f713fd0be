#pragma once

#include <juce_core/juce_core.h>

#include <memory>

namespace velm::platform
{
/** A program started straight from an argument vector. No shell ever reads the
    arguments, so they reach the program exactly as given, whatever they contain.
*/
class SpawnedProcess final
{
public:
    struct Options
    {
        /** Puts the program in a process group of its own, so it outlives signals sent to ours. */
        bool ownProcessGroup = false;

        /** Sends the program's standard output and error to /dev/null, for helpers whose
            chatter would only clutter our terminal.
        */
        bool discardOutput = false;
    };

    /** Starts `executable` (looked up on PATH when it holds no "/") with `arguments` as its
        argv[1...], the current environment, default signal handling and none of this
        process's open files. Null when the program could not be started.
    */
    static std::unique_ptr<SpawnedProcess> start (const juce::String& executable, const juce::StringArray& arguments,
                                                  Options options);

    /** A process that is still running is left running; it is reaped when it ends. */
    ~SpawnedProcess();

    /** Waits at most `timeoutMs` for the process to end. True once it has ended. */
    bool waitForExit (int timeoutMs);

    /** The exit code once the process has ended: 128 + the signal number when a signal
        ended it, 1 when it cannot be known; -1 while it runs.
    */
    int getExitCode() const { return exitCode; }

    int getProcessId() const { return processId; }

private:
    explicit SpawnedProcess (int pid) : processId (pid) {}

    bool collectExit();

    int processId = 0;
    int exitCode = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SpawnedProcess)
};

/** Starts a program that runs on by itself; it is reaped when it ends. False when it
    could not be started.
*/
bool startDetached (const juce::String& executable, const juce::StringArray& arguments,
                    SpawnedProcess::Options options = {});
} // namespace velm::platform
