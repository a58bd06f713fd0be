#pragma once

#include "net/AuthSession.h"
#include "net/CallbackRequest.h"

#include <atomic>
#include <functional>

namespace velm
{
/** What sets one browser confirmation apart from another: the sign-in, or a further
    confirmation such as the staff unlock.
*/
struct BrowserConfirmation
{
    /** Sent as the sign-in page's "scope" parameter and as the exchange's "scope" member;
        empty for the plain sign-in, which sends neither.
    */
    juce::String scope;

    /** What the loopback receiver tells the browser. */
    CallbackPages pages = CallbackPages::signIn();

    /** The log lines' prefix, "sign-in" for the sign-in. */
    juce::String logName = "sign-in";

    /** Sends the "/token" body; the sign-in sends it without a token. */
    std::function<ApiResult (const juce::var& body)> exchange;

    /** Receives the JSON of a successful exchange and answers whether it held what was asked. */
    std::function<bool (const juce::var& answer)> keepAnswer;
};

/** One browser confirmation: makes the PKCE verifier, challenge and state, listens on
    127.0.0.1, opens the site's sign-in page, waits for the redirect and exchanges the code
    at "/token". The listener is closed whatever the outcome. On `failed`, `errorText` holds
    the sentence to show (possibly empty); otherwise it is emptied.
*/
SignInResult confirmThroughBrowser (const BrowserConfirmation& confirmation, const std::atomic<bool>& cancelled,
                                    const AuthSession::SignInTimings& timings, juce::String& errorText);

/** The browser sign-in: `keepTokens` receives the JSON of a successful exchange and answers
    whether it held a session's tokens.
*/
SignInResult signInThroughBrowser (const std::atomic<bool>& cancelled, const AuthSession::SignInTimings& timings,
                                   const std::function<bool (const juce::var& tokenAnswer)>& keepTokens,
                                   juce::String& errorText);
} // namespace velm
