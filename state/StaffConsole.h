#pragma once

#include "net/StaffSession.h"
#include "state/StaffActions.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>

namespace velm
{
/** The staff console's side of the state: whether it is unlocked, unlocking in the
    browser, and its calls below "/admin/". The token itself lives in StaffSession. Every
    operation is for the message thread; the waits run through the owner's background
    runner and come back through its message-thread poster.
*/
class StaffConsole final : private juce::Timer
{
public:
    using Task = std::function<void()>;

    /** What the owner lends the console. */
    struct Hooks
    {
        std::function<void (Task)> inBackground;
        std::function<void (Task)> onMessageThread;
        std::function<void()> changed;
        std::function<void (const juce::String& title, const juce::String& text)> notice;
    };

    /** `clockMs` gives milliseconds since 1970 UTC; empty means the system clock. */
    StaffConsole (AuthSession& auth, Hooks hooks, std::function<juce::int64()> clockMs = {});
    ~StaffConsole() override;

    bool isUnlocked() const { return session.isUnlocked(); }
    bool isUnlocking() const { return unlocking; }
    juce::int64 millisecondsLeft() const { return session.millisecondsLeft(); }

    /** Starts the browser confirmation unless one runs or the console is unlocked. */
    void unlock();

    /** Ends the unlock, and a confirmation that waits for the browser. */
    void lock();

    /** Sends the request with the staff token in the background and gives the answer to
        `done` on the message thread. Locked, nothing is sent and `done` gets 401 with
        StaffSession::lockedCode. An answer of 401 or 403 locks the console and says so.
    */
    void call (const StaffRequest& request, std::function<void (const ApiResult&)> done);

    /** Waits of the browser confirmation; the defaults are the shipped values. */
    AuthSession::SignInTimings unlockTimings;

private:
    void finishUnlock (SignInResult result, const juce::String& errorText);
    void endedBySite (const ApiResult& result);
    void timerCallback() override;

    StaffSession session;
    Hooks hooks;
    std::atomic<bool> unlocking { false };
    bool wasUnlocked = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StaffConsole)
};
} // namespace velm
