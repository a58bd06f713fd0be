/*
 * Holds a staff token in memory and lends it to calls below "/admin/" until it expires, is locked
 * away or is refused by the site. An unlock starts with prepareUnlock(), whose ticket is the
 * current generation; unlock() then runs the browser confirmation and keepAnswer() stores the
 * token if the generation is still the same. lock() raises the generation, which makes older
 * tickets worthless. Token, expiry and generation are shared between threads under tokenLock,
 * which is not held during network calls.
 */
#include "net/StaffSession.h"

#include "net/BrowserSignIn.h"

namespace velm
{
namespace
{
constexpr juce::int64 defaultLifetimeSeconds = StaffSession::lifetimeMs / 1000;

juce::int64 systemMs()
{
    return juce::Time::currentTimeMillis();
}

juce::var member (const juce::var& object, const char* name)
{
    return object.getDynamicObject() != nullptr ? object[name] : juce::var();
}

// A lifetime can be shortened by the site but not extended: 3600 seconds become 900, and -5
// becomes 0, which keepAnswer refuses. A missing or non-numeric value, even the text "600", counts
// as the full 15 minutes.
juce::int64 lifetimeOf (const juce::var& answer)
{
    auto value = member (answer, "expires_in");

    if (! (value.isInt() || value.isInt64() || value.isDouble()))
        return StaffSession::lifetimeMs;

    auto seconds = juce::jlimit ((juce::int64) 0, defaultLifetimeSeconds, (juce::int64) value);
    return seconds * 1000;
}

CallbackPages staffPages()
{
    return { { "Staff access not confirmed", "The staff console stays locked. You can close this tab." },
             { "Staff console unlocked",
               "You can close this tab and go back to Orvo Velm. The unlock lasts 15 minutes." },
             { "Something went wrong", "Go back to Orvo Velm and choose Unlock again." } };
}

ApiResult locked()
{
    ApiResult result;
    result.status = 401;
    result.code = StaffSession::lockedCode;
    return result;
}
} // namespace

// The session is held by reference and must outlive this object. The clock is called with
// tokenLock held, so it must not call back into this object.
StaffSession::StaffSession (AuthSession& sessionToUse, std::function<juce::int64()> clockMs)
    : session (sessionToUse), nowMs (clockMs ? std::move (clockMs) : std::function<juce::int64()> (systemMs))
{
}

juce::String StaffSession::currentToken() const
{
    std::lock_guard<std::mutex> guard (tokenLock);

    // Expiry is noticed only when someone asks, as no timer runs. This is why the token and its
    // expiry are mutable.
    if (token.isNotEmpty() && nowMs() >= expiresAtMs)
    {
        token.clear();
        expiresAtMs = 0;
    }

    return token;
}

bool StaffSession::isUnlocked() const
{
    return currentToken().isNotEmpty();
}

juce::int64 StaffSession::millisecondsLeft() const
{
    if (! isUnlocked())
        return 0;

    // isUnlocked() has released the lock again, since std::mutex cannot be taken twice by one
    // thread. The token may end in between, and the maximum then turns the negative difference
    // into 0.
    std::lock_guard<std::mutex> guard (tokenLock);
    return std::max ((juce::int64) 0, expiresAtMs - nowMs());
}

juce::uint64 StaffSession::prepareUnlock()
{
    std::lock_guard<std::mutex> guard (tokenLock);
    unlockCancelled = false;
    return generation;
}

bool StaffSession::isCurrent (juce::uint64 ticket) const
{
    std::lock_guard<std::mutex> guard (tokenLock);
    return ticket == generation && ! unlockCancelled;
}

void StaffSession::lock()
{
    std::lock_guard<std::mutex> guard (tokenLock);
    token.clear();
    expiresAtMs = 0;
    // Both steps are needed. The flag stops a confirmation that is waiting now, while the
    // generation still rejects its ticket after a later prepareUnlock() has cleared the flag.
    ++generation;
    unlockCancelled = true;
}

bool StaffSession::keepAnswer (juce::uint64 ticket, const juce::var& answer)
{
    auto received = member (answer, "access_token");
    auto lifetime = lifetimeOf (answer);

    if (! received.isString() || received.toString().isEmpty() || lifetime <= 0)
        return false;

    std::lock_guard<std::mutex> guard (tokenLock);

    // Checked under the same lock that stores the token, so a lock() cannot slip in between and be
    // undone by a late answer.
    if (ticket != generation)
        return false;

    token = received.toString();
    expiresAtMs = nowMs() + lifetime;
    return true;
}

SignInResult StaffSession::unlock (juce::uint64 ticket, juce::String& errorText,
                                   const AuthSession::SignInTimings& timings)
{
    errorText.clear();

    // Stops before the browser opens if lock() came between taking the ticket and reaching this
    // thread.
    if (! isCurrent (ticket))
        return SignInResult::cancelled;

    if (! session.isSignedIn())
    {
        errorText = "Sign in first, then unlock the staff console.";
        return SignInResult::failed;
    }

    BrowserConfirmation confirmation;
    confirmation.scope = scope;
    confirmation.pages = staffPages();
    confirmation.logName = "staff unlock";

    // The site learns whose confirmation it is from the session, so the exchange carries
    // the session's access token (refreshed first when it is due).
    confirmation.exchange = [this] (const juce::var& body)
    {
        return session.authorisedCall ([&body] (const juce::String& accessToken)
                                       { return apiRequest ("POST", "/token", body, accessToken, tokenHeaderName); });
    };

    confirmation.keepAnswer = [this, ticket] (const juce::var& answer)
    {
        return keepAnswer (ticket, answer);
    };

    auto result = confirmThroughBrowser (confirmation, unlockCancelled, timings, errorText);

    // A lock() during the wait may surface as some other failure; it is reported as cancelled,
    // without an error text.
    if (result != SignInResult::signedIn && ! isCurrent (ticket))
    {
        errorText.clear();
        return SignInResult::cancelled;
    }

    return result;
}

ApiResult StaffSession::call (const juce::String& method, const juce::String& path,
                              const std::optional<juce::var>& body)
{
    // The staff token goes to the console's own paths and nowhere else.
    if (! path.startsWith ("/admin/"))
    {
        jassertfalse;
        return locked();
    }

    auto used = currentToken();

    if (used.isEmpty())
        return locked();

    auto result = apiRequest (method, path, body, used, tokenHeaderName);

    if (result.status == 401 || result.status == 403)
    {
        std::lock_guard<std::mutex> guard (tokenLock);

        // The request ran without the lock, so the token may have been replaced meanwhile. Only
        // the token that was refused is dropped.
        if (token == used)
        {
            token.clear();
            expiresAtMs = 0;
        }
    }

    return result;
}
} // namespace velm
