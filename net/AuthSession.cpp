/*
 * Holds the access and refresh tokens, keeps them in the secret store, and wraps API calls so that
 * an expiring token is renewed on the way. A call takes a snapshot, refreshes if needed, runs the
 * request, and may refresh and repeat it once. tokenLock guards the three token fields and is held
 * only briefly; refreshLock lets one refresh run at a time. When both are needed, refreshLock is
 * taken first, and tokenLock is not held during a network call.
 */
#include "net/AuthSession.h"

#include "net/BrowserSignIn.h"
#include "net/JsonText.h"
#include "site/LogText.h"
#include "storage/SecretStore.h"

namespace velm
{
namespace
{
constexpr const char* tokensSecret = "tokens";
constexpr juce::int64 defaultLifetimeSeconds = 3600;
// Renewing this early keeps a token from expiring while a request is under way.
constexpr juce::int64 refreshMarginSeconds = 60;

juce::int64 systemSeconds()
{
    return juce::Time::currentTimeMillis() / 1000;
}

juce::var member (const juce::var& object, const char* name)
{
    return object.getDynamicObject() != nullptr ? object[name] : juce::var();
}

juce::String readText (const juce::var& object, const char* name)
{
    auto value = member (object, name);
    return value.isVoid() || value.isUndefined() ? juce::String() : value.toString();
}

juce::int64 readWholeNumber (const juce::var& object, const char* name, juce::int64 fallback)
{
    auto value = member (object, name);

    // A number with a fraction is truncated, and digits sent as text are accepted too, so 3600 and
    // "3600" read alike. Anything else gives the fallback.
    if (value.isInt() || value.isInt64() || value.isDouble())
        return (juce::int64) value;

    if (value.isString() && value.toString().containsOnly ("-0123456789"))
        return value.toString().getLargeIntValue();

    return fallback;
}

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* result = new juce::DynamicObject();

    for (auto& [name, value] : members)
        result->setProperty (name, value);

    return juce::var (result);
}

bool holdsTokens (const juce::var& answer)
{
    return readText (answer, "access_token").isNotEmpty() && readText (answer, "refresh_token").isNotEmpty();
}

// Mimics the site's own 401, so callers handle a call that was never sent in the same way as a
// refused one.
ApiResult refusedWithoutCall (const char* code)
{
    ApiResult result;
    result.status = 401;
    result.code = code;
    return result;
}
} // namespace

AuthSession::AuthSession() : AuthSession (systemSeconds) {}

AuthSession::AuthSession (std::function<juce::int64()> clockSeconds) : nowSeconds (std::move (clockSeconds))
{
    loadTokens();
}

AuthSession::~AuthSession() = default;

// A missing or unreadable secret leaves the fields empty, which means signed out. An expiry that
// cannot be read becomes 0, so the first authorised call refreshes.
void AuthSession::loadTokens()
{
    auto stored = SecretStore::readSecret (tokensSecret);

    if (! stored.has_value())
        return;

    auto json = parseJsonBytes (*stored);

    if (json.getDynamicObject() == nullptr)
        return;

    std::lock_guard<std::mutex> guard (tokenLock);
    accessToken = readText (json, "access");
    refreshToken = readText (json, "refresh");
    accessExpiresAt = readWholeNumber (json, "access_expires_at", 0);
}

bool AuthSession::isSignedIn() const
{
    std::lock_guard<std::mutex> guard (tokenLock);
    // The refresh token decides, not the access token: a session whose access token has expired
    // still counts as signed in.
    return refreshToken.isNotEmpty();
}

AuthSession::Snapshot AuthSession::snapshot() const
{
    std::lock_guard<std::mutex> guard (tokenLock);
    return { accessToken, refreshToken, accessExpiresAt };
}

void AuthSession::storeTokens (const juce::var& answer)
{
    auto access = readText (answer, "access_token");
    auto refreshed = readText (answer, "refresh_token");
    // The site sends a lifetime, not a moment, so it is added to the local clock. At 1000 with an
    // "expires_in" of 3600 the expiry is 4600.
    auto expiry = nowSeconds() + readWholeNumber (answer, "expires_in", defaultLifetimeSeconds);

    auto stored = juce::JSON::toString (
        object ({ { "access", access }, { "refresh", refreshed }, { "access_expires_at", expiry } }), true);

    // Held over the secret write as well, so a concurrent store or clear cannot leave the fields
    // and the secret with different tokens.
    std::lock_guard<std::mutex> guard (tokenLock);
    accessToken = access;
    refreshToken = refreshed;
    accessExpiresAt = expiry;

    // A write that fails leaves the tokens serving this run only.
    SecretStore::writeSecret (tokensSecret, juce::MemoryBlock (stored.toRawUTF8(), stored.getNumBytesAsUTF8()));
}

void AuthSession::clearTokens()
{
    std::lock_guard<std::mutex> guard (tokenLock);
    accessToken.clear();
    refreshToken.clear();
    accessExpiresAt = 0;
    SecretStore::removeSecret (tokensSecret);
}

void AuthSession::tellSessionEnded()
{
    if (onSessionEnded)
        onSessionEnded();
}

bool AuthSession::refresh (const Snapshot& seen)
{
    // Threads that find the same token expired queue here. The first one sends the refresh token;
    // the others then compare against the new tokens below.
    std::unique_lock<std::mutex> refreshing (refreshLock);
    auto current = snapshot();

    // Another thread replaced the token since the caller's snapshot: seen holds A, the session now
    // holds B, so B is used and no second request is sent.
    if (current.accessToken.isNotEmpty() && current.accessToken != seen.accessToken)
        return true;

    if (current.refreshToken.isEmpty())
        return false;

    auto answer = apiRequest (
        "POST", "/token", object ({ { "grant_type", "refresh_token" }, { "refresh_token", current.refreshToken } }));

    // A success without tokens would throw away a refresh token that may still work.
    if (answer.succeeded() && holdsTokens (answer.json))
    {
        storeTokens (answer.json);
        return true;
    }

    // Only a clear refusal ends the session. Status 0, a 5xx or a success without tokens keeps it,
    // so a later call can try again.
    auto ends = answer.status == 401 || (answer.status == 400 && answer.code == "invalid_grant");
    juce::String line ("session refresh: HTTP " + juce::String (answer.status));

    if (answer.code.isNotEmpty())
        line << " " << oneLogLine (answer.code);

    juce::Logger::writeToLog (line + (ends ? ", signed out" : ", kept the session"));

    // Cleared before the lock opens, so that a refresh waiting for it finds nothing to send;
    // told after, so that the callback may call into the session.
    if (ends)
    {
        clearTokens();
        refreshing.unlock();
        tellSessionEnded();
    }

    return false;
}

ApiResult AuthSession::authorisedCall (const std::function<ApiResult (const juce::String& accessToken)>& request)
{
    auto tokens = snapshot();

    // Nothing is sent and onSessionEnded is not called.
    if (tokens.accessToken.isEmpty())
        return refusedWithoutCall ("orvo_velm_invalid_token");

    // With an expiry of 1000, a call at 940 has 60 seconds left and goes ahead; at 941 it has 59
    // and refreshes first.
    if (tokens.accessExpiresAt - nowSeconds() < refreshMarginSeconds)
    {
        if (! refresh (tokens))
            return isSignedIn() ? ApiResult() : refusedWithoutCall ("orvo_velm_session_revoked");

        tokens = snapshot();
    }

    auto result = request (tokens.accessToken);

    // The site's word counts over the local clock, which may be wrong. The repeat happens once; a
    // second "expired" answer goes back to the caller as it is.
    if (result.status == 401 && result.code == "orvo_velm_token_expired" && refresh (tokens))
    {
        tokens = snapshot();
        result = request (tokens.accessToken);
    }

    // An expired token is left out because refresh() has already decided whether the session ends.
    // This also looks at the answer of the repeated request.
    if (result.status == 401 && result.code != "orvo_velm_token_expired")
    {
        clearTokens();
        tellSessionEnded();
    }

    return result;
}

ApiResult AuthSession::get (const juce::String& path)
{
    return authorisedCall (
        [&path] (const juce::String& token) { return apiRequest ("GET", path, std::nullopt, token, tokenHeaderName); });
}

ApiResult AuthSession::post (const juce::String& path, const juce::var& body)
{
    return authorisedCall (
        [&path, &body] (const juce::String& token) { return apiRequest ("POST", path, body, token, tokenHeaderName); });
}

void AuthSession::revoke()
{
    auto tokens = snapshot();

    // Sent directly rather than through authorisedCall(), so signing out neither refreshes tokens
    // nor calls onSessionEnded.
    if (tokens.accessToken.isNotEmpty())
        apiRequest ("POST", "/revoke", juce::var (new juce::DynamicObject()), tokens.accessToken, tokenHeaderName);

    clearTokens();
}

SignInResult AuthSession::signInWithBrowser (juce::String& errorText)
{
    return signInWithBrowser (errorText, {});
}

SignInResult AuthSession::signInWithBrowser (juce::String& errorText, const SignInTimings& timings)
{
    // Clears a cancel left from an earlier attempt, which would otherwise end this one at once. A
    // cancel counts only from here on.
    signInCancelled = false;

    return signInThroughBrowser (
        signInCancelled, timings,
        [this] (const juce::var& answer) {
            // Refusing the answer makes the sign-in fail with an empty error text and leaves the
            // present tokens untouched.
            if (! holdsTokens (answer))
                return false;

            storeTokens (answer);
            return true;
        },
        errorText);
}

void AuthSession::cancelSignIn()
{
    signInCancelled = true;
}
} // namespace velm
