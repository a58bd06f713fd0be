/*
 * Starts programs with posix_spawnp and follows them to their end with waitpid. The start method
 * has spawn build the child's settings and wraps the returned pid; waitForExit then polls
 * collectExit, which reaps the process and stores its exit code. That code stays -1 until then,
 * and collectExit and the destructor both read it to tell whether the pid may still be waited for.
 * A process dropped before that goes to a detached thread that reaps it.
 */
#include "platform/Process.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace velm::platform
{
namespace
{
// Follows the shell's convention: exit(3) gives 3, and death by signal 9 gives 128 + 9 = 137. The
// result is never negative, so it cannot be mistaken for the -1 of a running process.
int exitCodeOf (int status)
{
    if (WIFEXITED (status))
        return WEXITSTATUS (status);

    if (WIFSIGNALED (status))
        return 128 + WTERMSIG (status);

    return 1;
}

// Signals this process may ignore or block that a started program must see as usual.
sigset_t signalsToReset()
{
    sigset_t set;
    sigemptyset (&set);

    for (auto signal : { SIGPIPE, SIGCHLD, SIGHUP, SIGINT, SIGQUIT, SIGTERM })
        sigaddset (&set, signal);

    return set;
}

int spawn (const juce::String& executable, const juce::StringArray& arguments, SpawnedProcess::Options options)
{
    std::vector<std::string> texts { executable.toStdString() };

    for (auto& argument : arguments)
        texts.push_back (argument.toStdString());

    std::vector<char*> argv;

    // The pointers are taken only once texts is complete, since a growing vector could move its
    // strings and leave them dangling.
    for (auto& text : texts)
        argv.push_back (text.data());

    argv.push_back (nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init (&actions);

    posix_spawn_file_actions_addclosefrom_np (&actions, 3);

    if (options.discardOutput)
    {
        posix_spawn_file_actions_addopen (&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
        posix_spawn_file_actions_adddup2 (&actions, STDOUT_FILENO, STDERR_FILENO);
    }

    posix_spawnattr_t attributes;
    posix_spawnattr_init (&attributes);

    sigset_t noSignals;
    sigemptyset (&noSignals);
    posix_spawnattr_setsigmask (&attributes, &noSignals);

    auto defaults = signalsToReset();
    posix_spawnattr_setsigdefault (&attributes, &defaults);

    short flags = POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF;

    if (options.ownProcessGroup)
    {
        flags |= POSIX_SPAWN_SETPGROUP;
        posix_spawnattr_setpgroup (&attributes, 0);
    }

    posix_spawnattr_setflags (&attributes, flags);

    pid_t pid = 0;
    auto result = posix_spawnp (&pid, argv[0], &actions, &attributes, argv.data(), environ);

    posix_spawnattr_destroy (&attributes);
    posix_spawn_file_actions_destroy (&actions);

    // posix_spawnp returns an error number on failure; the 0 given back instead is what start
    // takes as "not started".
    return result == 0 ? (int) pid : 0;
}
} // namespace

std::unique_ptr<SpawnedProcess> SpawnedProcess::start (const juce::String& executable,
                                                       const juce::StringArray& arguments, Options options)
{
    if (executable.isEmpty())
        return {};

    auto pid = spawn (executable, arguments, options);

    if (pid <= 0)
        return {};

    return std::unique_ptr<SpawnedProcess> (new SpawnedProcess (pid));
}

SpawnedProcess::~SpawnedProcess()
{
    // Once reaped, the pid may be given to another process, so it must not be waited for again.
    if (exitCode >= 0)
        return;

    std::thread ([pid = processId] {
        int status = 0;

        while (::waitpid (pid, &status, 0) < 0 && errno == EINTR)
        {
        }
    }).detach();
}

bool SpawnedProcess::collectExit()
{
    if (exitCode >= 0)
        return true;

    for (;;)
    {
        int status = 0;
        auto result = ::waitpid (processId, &status, WNOHANG);

        if (result == processId)
        {
            exitCode = exitCodeOf (status);
            return true;
        }

        if (result == 0)
            return false;

        if (errno != EINTR)
        {
            // Somebody else reaped it: it has ended, how is unknown.
            exitCode = 1;
            return true;
        }
    }
}

bool SpawnedProcess::waitForExit (int timeoutMs)
{
    using Clock = std::chrono::steady_clock;
    // A zero or negative timeout still gets one check, because collectExit runs before the
    // deadline test. A timeout of 25 ms sleeps for about 10, 10 and 5 ms.
    auto deadline = Clock::now() + std::chrono::milliseconds (juce::jmax (0, timeoutMs));

    for (;;)
    {
        if (collectExit())
            return true;

        auto now = Clock::now();

        if (now >= deadline)
            return false;

        std::this_thread::sleep_for (juce::jmin<Clock::duration> (deadline - now, std::chrono::milliseconds (10)));
    }
}

bool startDetached (const juce::String& executable, const juce::StringArray& arguments,
                    SpawnedProcess::Options options)
{
    // The temporary object dies at the end of this statement, and its destructor leaves the
    // process to the reaping thread.
    return SpawnedProcess::start (executable, arguments, options) != nullptr;
}
} // namespace velm::platform
