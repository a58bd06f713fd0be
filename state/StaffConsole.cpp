/*
 * Runs the unlock and the console's requests on the background runner and brings each result back
 * to the message thread. The session knows whether the unlock holds at this moment, while
 * wasUnlocked remembers that it did, so the end of an unlock is reported once. The timer, a
 * refused call or lock() notices that end, whichever comes first.
 */
#include "state/StaffConsole.h"

namespace velm
{
namespace
{
// Often enough for the console to lock itself within a second of the unlock's end.
constexpr int expiryCheckMs = 1000;
} // namespace

StaffConsole::StaffConsole (AuthSession& auth, Hooks hooksToUse, std::function<juce::int64()> clockMs)
    : session (auth, std::move (clockMs)), hooks (std::move (hooksToUse))
{
}

StaffConsole::~StaffConsole()
{
    stopTimer();
    session.lock();
}

void StaffConsole::unlock()
{
    // The exchange runs only when the console is locked, and a second press during a waiting
    // confirmation finds the flag already true.
    if (isUnlocked() || unlocking.exchange (true))
        return;

    auto ticket = session.prepareUnlock();
    hooks.changed();

    hooks.inBackground ([this, ticket]
    {
        juce::String errorText;
        auto result = session.unlock (ticket, errorText, unlockTimings);
        hooks.onMessageThread ([this, result, errorText] { finishUnlock (result, errorText); });
    });
}

void StaffConsole::finishUnlock (SignInResult result, const juce::String& errorText)
{
    unlocking = false;

    switch (result)
    {
        case SignInResult::signedIn:
            wasUnlocked = true;
            startTimer (expiryCheckMs);
            break;

        case SignInResult::failed:
            hooks.notice ("Staff unlock did not finish",
                          errorText.isNotEmpty() ? errorText : juce::String ("Try again in a moment."));
            break;

        case SignInResult::timedOut:
            hooks.notice ("Staff unlock timed out", "Choose Unlock again when you are ready.");
            break;

        case SignInResult::cancelled:
        case SignInResult::declined:
            break;
    }

    hooks.changed();
}

void StaffConsole::lock()
{
    // Read before the reset below. The unlocking flag itself is left to finishUnlock, which still
    // runs for a cancelled wait.
    auto changes = wasUnlocked || unlocking;
    session.lock();
    wasUnlocked = false;
    stopTimer();

    if (changes)
        hooks.changed();
}

void StaffConsole::call (const StaffRequest& request, std::function<void (const ApiResult&)> done)
{
    hooks.inBackground ([this, request, done = std::move (done)]
    {
        auto result = session.call (request.method, request.path, request.body);

        hooks.onMessageThread ([this, result, done]
        {
            // Comes before done, so the callback runs after the console has reported its lock.
            if (result.status == 401 || result.status == 403)
                endedBySite (result);

            if (done)
                done (result);
        });
    });
}

void StaffConsole::endedBySite (const ApiResult& result)
{
    // Of several calls refused together, the first clears wasUnlocked and the others return here
    // without a second notice. A refusal that leaves the session unlocked is not reported either.
    if (! wasUnlocked || isUnlocked())
        return;

    wasUnlocked = false;
    stopTimer();
    hooks.notice ("Staff console locked",
                  result.message.isNotEmpty() ? result.message
                                              : juce::String ("The site no longer accepts this unlock. Unlock the "
                                                              "console again to go on."));
    hooks.changed();
}

void StaffConsole::timerCallback()
{
    if (isUnlocked())
        return;

    stopTimer();

    if (! wasUnlocked)
        return;

    wasUnlocked = false;
    hooks.notice ("Staff console locked", "The 15-minute unlock has ended. Unlock the console again to go on.");
    hooks.changed();
}
} // namespace velm
