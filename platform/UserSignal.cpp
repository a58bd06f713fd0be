/*
 * Turns SIGUSR1 into calls of an ordinary function by way of a pipe. The signal handler writes one
 * byte to signalWriteEnd; the watcher thread wakes from poll, empties the pipe and calls the
 * function. A second pipe tells that thread to stop. signalWriteEnd is shared by the whole process
 * and also shows that an instance is active.
 */
#include "platform/UserSignal.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace velm::platform
{
namespace
{
// The handler may only touch what is safe in a signal handler: one atomic and write(2).
std::atomic<int> signalWriteEnd { -1 };

void onUserSignal (int)
{
    // write may change errno, which the interrupted code may be about to read.
    auto saved = errno;
    auto fd = signalWriteEnd.load();

    if (fd >= 0)
    {
        char byte = 1;
        [[maybe_unused]] auto written = ::write (fd, &byte, 1);
    }

    errno = saved;
}

void closeBoth (int (&pipe)[2])
{
    for (auto& fd : pipe)
    {
        if (fd >= 0)
            ::close (fd);

        fd = -1;
    }
}
} // namespace

UserSignal::UserSignal (std::function<void()> onSignal) : handler (std::move (onSignal))
{
    // O_NONBLOCK keeps the signal handler from stalling on a full pipe and lets the draining loop
    // in watch end once the pipe is empty.
    if (signalWriteEnd.load() >= 0 || ::pipe2 (signalPipe, O_CLOEXEC | O_NONBLOCK) != 0)
        return;

    if (::pipe2 (stopPipe, O_CLOEXEC) != 0)
    {
        closeBoth (signalPipe);
        return;
    }

    // Set before the handler is installed, so the first signal already finds the pipe.
    signalWriteEnd = signalPipe[1];

    struct sigaction action {};
    action.sa_handler = onUserSignal;
    action.sa_flags = SA_RESTART;
    sigemptyset (&action.sa_mask);

    if (::sigaction (SIGUSR1, &action, nullptr) != 0)
    {
        signalWriteEnd = -1;
        closeBoth (signalPipe);
        closeBoth (stopPipe);
        return;
    }

    watching = true;
    watcher = std::thread ([this] { watch(); });
}

UserSignal::~UserSignal()
{
    if (! watching)
        return;

    ::signal (SIGUSR1, SIG_IGN);
    signalWriteEnd = -1;

    char stop = 1;
    [[maybe_unused]] auto written = ::write (stopPipe[1], &stop, 1);
    watcher.join();

    closeBoth (signalPipe);
    closeBoth (stopPipe);
}

void UserSignal::watch()
{
    for (;;)
    {
        pollfd waiting[2] { { signalPipe[0], POLLIN, 0 }, { stopPipe[0], POLLIN, 0 } };

        if (::poll (waiting, 2, -1) < 0)
        {
            if (errno == EINTR)
                continue;

            return;
        }

        if ((waiting[1].revents & POLLIN) != 0)
            return;

        if ((waiting[0].revents & POLLIN) != 0)
        {
            char bytes[64];

            // Emptied before the call, so a signal that comes while the handler runs leaves a byte
            // for another round.
            while (::read (signalPipe[0], bytes, sizeof (bytes)) > 0) {}

            handler();
        }
    }
}
} // namespace velm::platform
