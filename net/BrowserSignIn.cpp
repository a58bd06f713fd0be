/*
 * Runs a confirmation in the user's browser and trades the code it yields for an answer from the
 * site. attempt() makes the one-time secrets, listens on a local port, opens the page and waits
 * for the redirect; exchange() then sends the code and hands the answer to the caller's
 * keepAnswer. confirmThroughBrowser() wraps this with the logging, and signInThroughBrowser() is
 * the case that obtains session tokens. The calling thread blocks throughout.
 */
#include "net/BrowserSignIn.h"

#include "site/Links.h"
#include "site/SiteConstants.h"
#include "site/LogText.h"
#include "net/LoopbackReceiver.h"
#include "net/SignInRequest.h"

namespace velm
{
namespace
{
// Base64url turns 3 bytes into 4 characters, so 48 bytes give 64 and 24 give 32, both well above
// the minimum lengths below.
constexpr size_t verifierBytes = 48;
constexpr size_t stateBytes = 24;
constexpr int shortestVerifier = 43;
constexpr int shortestState = 16;

// The verifier proves that the sender of the code also began the request, as the page was given
// only its challenge.
juce::var codeExchange (const juce::String& code, const juce::String& verifier, const juce::String& redirectUri,
                        const juce::String& scope)
{
    auto* body = new juce::DynamicObject();
    body->setProperty ("grant_type", "authorization_code");
    body->setProperty ("code", code);
    body->setProperty ("code_verifier", verifier);
    body->setProperty ("redirect_uri", redirectUri);
    body->setProperty ("client_id", site::clientId());

    if (scope.isNotEmpty())
        body->setProperty ("scope", scope);

    return juce::var (body);
}

SignInResult exchange (const BrowserConfirmation& confirmation, const juce::String& code, const juce::String& verifier,
                       const juce::String& redirectUri, juce::String& errorText)
{
    auto answer = confirmation.exchange (codeExchange (code, verifier, redirectUri, confirmation.scope));

    if (answer.status == 0)
    {
        errorText = couldNotReachSite();
        return SignInResult::failed;
    }

    if (! answer.succeeded())
    {
        // The site's own sentence, which may be empty; the caller then has a failure without a
        // text to show.
        errorText = answer.message;
        return SignInResult::failed;
    }

    // An answer that arrives but is not kept, such as one without tokens, also fails with no error
    // text.
    return confirmation.keepAnswer (answer.json) ? SignInResult::signedIn : SignInResult::failed;
}

SignInResult attempt (const BrowserConfirmation& confirmation, const std::atomic<bool>& cancelled,
                      const AuthSession::SignInTimings& timings, juce::String& errorText)
{
    auto verifier = randomBase64Url (verifierBytes);
    auto state = randomBase64Url (stateBytes);

    // Too short a result means the random source did not deliver; going on would make the verifier
    // or the state guessable.
    if (verifier.length() < shortestVerifier || state.length() < shortestState)
    {
        errorText = "This computer could not generate a secure sign-in request.";
        return SignInResult::failed;
    }

    // Opened before the browser, because the port is part of the redirect address and the redirect
    // needs a listener waiting for it.
    LoopbackReceiver receiver;

    if (! receiver.open())
    {
        errorText = "Orvo Velm could not open a local port for sign-in.";
        return SignInResult::failed;
    }

    SignInRequest request;
    request.redirectUri = loopbackRedirectUri (receiver.port());
    request.codeChallenge = codeChallengeFor (verifier);
    request.state = state;
    request.deviceName = computerName();
    request.scope = confirmation.scope;
    openLinkWithParameters (signInPageUrl (request));

    // Given the same state as the page, so that the redirect can be matched to this attempt. This
    // is the only step that sees the cancel flag; a cancel during the later exchange does not stop
    // it.
    auto outcome = receiver.waitForCallback (
        state, cancelled, { timings.deadlineMs, timings.acceptSliceMs, timings.readSliceMs }, confirmation.pages);
    receiver.close();

    // The three endings without a code leave errorText empty, since the result itself tells what
    // happened.
    switch (outcome.kind)
    {
        case CallbackOutcome::Kind::cancelled:
            return SignInResult::cancelled;
        case CallbackOutcome::Kind::declined:
            return SignInResult::declined;
        case CallbackOutcome::Kind::timedOut:
            return SignInResult::timedOut;
        case CallbackOutcome::Kind::code:
            break;
    }

    // Uses the redirect address from the request again, as the authorization code flow expects
    // both to be identical.
    return exchange (confirmation, outcome.code, verifier, request.redirectUri, errorText);
}
} // namespace

SignInResult confirmThroughBrowser (const BrowserConfirmation& confirmation, const std::atomic<bool>& cancelled,
                                    const AuthSession::SignInTimings& timings, juce::String& errorText)
{
    // Cleared first, so a sentence from an earlier attempt cannot be shown or logged for this one.
    errorText.clear();
    auto result = attempt (confirmation, cancelled, timings, errorText);

    if (result == SignInResult::signedIn)
        juce::Logger::writeToLog (confirmation.logName + ": done");
    else if (errorText.isNotEmpty())
        juce::Logger::writeToLog (confirmation.logName + ": did not complete: " + oneLogLine (errorText));
    else
        juce::Logger::writeToLog (confirmation.logName + ": did not complete");

    return result;
}

SignInResult signInThroughBrowser (const std::atomic<bool>& cancelled, const AuthSession::SignInTimings& timings,
                                   const std::function<bool (const juce::var&)>& keepTokens, juce::String& errorText)
{
    BrowserConfirmation signIn;
    // Sent without an access token, as there is no session yet. The call has its own deadline,
    // which starts after the wait for the browser.
    signIn.exchange = [] (const juce::var& body) { return apiRequest ("POST", "/token", body); };
    signIn.keepAnswer = keepTokens;
    return confirmThroughBrowser (signIn, cancelled, timings, errorText);
}
} // namespace velm
