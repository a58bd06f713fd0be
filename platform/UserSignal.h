#pragma once

#include <functional>
#include <thread>

namespace velm::platform
{
/** Runs a function each time the process receives SIGUSR1, a request from outside the
    program (a script that drives it asks for fresh snapshots this way). The function runs
    on a thread of this object, never inside the signal handler; signals that arrive while
    it runs are taken together as one more call. At most one exists at a time.

    Once it is gone SIGUSR1 is ignored, so a late request never ends the program.
*/
class UserSignal final
{
public:
    /** Installs the handler; `isWatching()` is false when it could not be installed. */
    explicit UserSignal (std::function<void()> onSignal);
    ~UserSignal();

    bool isWatching() const { return watching; }

private:
    void watch();

    std::function<void()> handler;
    int signalPipe[2] { -1, -1 };
    int stopPipe[2] { -1, -1 };
    bool watching = false;
    std::thread watcher;

    UserSignal (const UserSignal&) = delete;
    UserSignal& operator= (const UserSignal&) = delete;
};
} // namespace velm::platform
