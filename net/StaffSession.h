#pragma once

#include "net/AuthSession.h"

#include <atomic>
#include <functional>
#include <mutex>
#include <optional>

namespace velm
{
/** The staff console's short-lived staff token. It is won by a second confirmation in the
    browser (the sign-in flow with the scope "admin", exchanged with the session's access
    token) and lasts at most 15 minutes. It lives in memory only, under a lock of its own,
    apart from the session's tokens: it is never written to disk or to the log. It ends at
    its expiry, on lock(), and when the site answers a staff call with 401 or 403.
*/
class StaffSession final
{
public:
    /** The longest an unlock lasts, whatever the site answers. */
    static constexpr juce::int64 lifetimeMs = 15 * 60 * 1000;

    /** What the browser confirmation asks the site for. */
    static constexpr const char* scope = "admin";

    /** The code of the answer a call gets while the console is locked; nothing is sent then. */
    static constexpr const char* lockedCode = "orvo_velm_staff_locked";

    /** `clockMs` gives milliseconds since 1970 UTC; empty means the system clock. */
    explicit StaffSession (AuthSession& session, std::function<juce::int64()> clockMs = {});

    /** A staff token is held and has not expired; an expired one is dropped here. */
    bool isUnlocked() const;

    /** Milliseconds until the unlock ends; 0 while locked. */
    juce::int64 millisecondsLeft() const;

    /** Readies an unlock and returns its ticket. Call it where the unlock is asked for, so
        that a lock() from then on cancels it.
    */
    juce::uint64 prepareUnlock();

    /** Opens the site's confirmation page in the browser and waits up to ten minutes for it,
        then exchanges the code with the session's access token. Blocking: background threads
        only. A lock() since `ticket` was taken ends it as `cancelled` and keeps no token.
        On `failed`, `errorText` holds the sentence to show (possibly empty).
    */
    SignInResult unlock (juce::uint64 ticket, juce::String& errorText, const AuthSession::SignInTimings& timings = {});

    /** Ends the unlock and cancels one that is waiting for the browser. Any thread. */
    void lock();

    /** Calls `apiBase` + `path`, which must lie below "/admin/", with the staff token. While
        locked it sends nothing and answers 401 with `lockedCode`. A 401 or 403 answer ends
        the unlock, unless a newer unlock has replaced the token meanwhile. Blocking:
        background threads only.
    */
    ApiResult call (const juce::String& method, const juce::String& path,
                    const std::optional<juce::var>& body = std::nullopt);

private:
    juce::String currentToken() const;
    bool keepAnswer (juce::uint64 ticket, const juce::var& answer);
    bool isCurrent (juce::uint64 ticket) const;

    AuthSession& session;
    std::function<juce::int64()> nowMs;

    mutable std::mutex tokenLock;
    mutable juce::String token;
    mutable juce::int64 expiresAtMs = 0;
    juce::uint64 generation = 0;
    std::atomic<bool> unlockCancelled { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StaffSession)
};
} // namespace velm
