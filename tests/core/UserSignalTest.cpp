/*
 * Raises SIGUSR1 in the test's own process and checks when a UserSignal runs its function. The
 * function runs on another thread, so calls are counted under a lock and awaited.
 */
#include "platform/UserSignal.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <csignal>
#include <mutex>
#include <thread>

namespace velm::platform
{
namespace
{
struct Calls
{
    std::mutex lock;
    std::condition_variable arrived;
    int count = 0;
    // The thread of the latest call, written under the lock.
    std::thread::id thread;

    void add()
    {
        std::lock_guard<std::mutex> guard (lock);
        ++count;
        thread = std::this_thread::get_id();
        arrived.notify_all();
    }

    bool waitFor (int wanted)
    {
        std::unique_lock<std::mutex> guard (lock);
        // The count is tested under the lock before waiting, so an earlier call is not missed.
        return arrived.wait_for (guard, std::chrono::seconds (10), [&] { return count >= wanted; });
    }
};
} // namespace

TEST (UserSignal, EverySignalRunsTheFunctionOnTheWatchersThread)
{
    Calls calls;
    UserSignal watch ([&calls] { calls.add(); });
    ASSERT_TRUE (watch.isWatching());

    std::raise (SIGUSR1);
    ASSERT_TRUE (calls.waitFor (1));
    // Raised only after the first was handled, because pending signals of one kind can merge.
    std::raise (SIGUSR1);
    ASSERT_TRUE (calls.waitFor (2));

    std::lock_guard<std::mutex> guard (calls.lock);
    EXPECT_NE (calls.thread, std::this_thread::get_id());
}

TEST (UserSignal, OnlyOneWatchesAtATime)
{
    Calls first, second;
    UserSignal watch ([&first] { first.add(); });
    UserSignal another ([&second] { second.add(); });
    EXPECT_TRUE (watch.isWatching());
    EXPECT_FALSE (another.isWatching());

    std::raise (SIGUSR1);
    ASSERT_TRUE (first.waitFor (1));
    // The first watcher's call has arrived, so the signal was delivered by now.
    std::lock_guard<std::mutex> guard (second.lock);
    EXPECT_EQ (second.count, 0);
}

// Left at its default, SIGUSR1 would end the process: a request that comes late must not.
TEST (UserSignal, ASignalAfterTheWatchIsGoneIsIgnored)
{
    Calls calls;
    {
        UserSignal watch ([&calls] { calls.add(); });
        ASSERT_TRUE (watch.isWatching());
    }

    std::raise (SIGUSR1);
    std::lock_guard<std::mutex> guard (calls.lock);
    EXPECT_EQ (calls.count, 0);
}
} // namespace velm::platform
