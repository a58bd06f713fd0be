#pragma once

#include "net/ApiClient.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <mutex>

namespace velm
{
/** The five ways a browser sign-in ends. */
enum class SignInResult
{
    signedIn,
    cancelled,
    declined,
    timedOut,
    failed
};

/** The signed-in user's tokens: kept in the "tokens" secret between runs, refreshed shortly
    before they expire or when the site says they have, and revoked at sign-out. Every
    operation but the constructor may block on the network: background threads only.
*/
class AuthSession final
{
public:
    /** The tokens as one consistent copy. */
    struct Snapshot
    {
        juce::String accessToken;
        juce::String refreshToken;
        juce::int64 accessExpiresAt = 0;   ///< seconds since 1970 UTC; 0 when none
    };

    /** Waits of the browser sign-in; the defaults are the shipped values. */
    struct SignInTimings
    {
        int deadlineMs = 600000;
        int acceptSliceMs = 500;
        int readSliceMs = 2000;
    };

    /** Loads the stored tokens; asks the site nothing. */
    AuthSession();

    /** The same with another source of "now" in whole seconds since 1970 UTC (tests). */
    explicit AuthSession (std::function<juce::int64()> clockSeconds);

    ~AuthSession();

    bool isSignedIn() const;
    Snapshot snapshot() const;

    /** Takes a "/token" answer ("access_token", "refresh_token", "expires_in") and stores it. */
    void storeTokens (const juce::var& answer);
    void clearTokens();

    /** Refreshes the tokens unless another thread already did since `seen` was taken. */
    bool refresh (const Snapshot& seen);

    /** Runs the request with the access token, refreshing first when it is due and once more
        when the site says it expired; ends the session on any other 401.
    */
    ApiResult authorisedCall (const std::function<ApiResult (const juce::String& accessToken)>& request);

    ApiResult get (const juce::String& path);
    ApiResult post (const juce::String& path, const juce::var& body);

    /** Sign-out: tells the site (answer ignored) and always empties the local tokens. */
    void revoke();

    /** Opens the sign-in page in the browser and waits on 127.0.0.1 for its redirect, then
        exchanges the code. On `failed`, `errorText` holds the sentence to show (possibly empty).
    */
    SignInResult signInWithBrowser (juce::String& errorText);
    SignInResult signInWithBrowser (juce::String& errorText, const SignInTimings& timings);

    /** Ends a waiting sign-in within about half a second; any thread. */
    void cancelSignIn();

    /** Called on the background thread that found the site ended the session (not at sign-out). */
    std::function<void()> onSessionEnded;

private:
    void loadTokens();
    void tellSessionEnded();

    std::function<juce::int64()> nowSeconds;
    mutable std::mutex tokenLock;
    std::mutex refreshLock;
    juce::String accessToken, refreshToken;
    juce::int64 accessExpiresAt = 0;
    std::atomic<bool> signInCancelled { false };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AuthSession)
};
} // namespace velm
