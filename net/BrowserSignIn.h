#pragma once

#include "net/AuthSession.h"

#include <atomic>
#include <functional>

namespace velm
{
/** One browser sign-in attempt: makes the PKCE verifier, challenge and state, listens on
    127.0.0.1, opens the site's sign-in page, waits for the redirect and exchanges the code
    at "/token". The listener is closed whatever the outcome.

    `keepTokens` receives the JSON of a successful exchange and answers whether it held a
    session's tokens. On `failed`, `errorText` holds the sentence to show (possibly empty);
    otherwise it is emptied.
*/
SignInResult signInThroughBrowser (const std::atomic<bool>& cancelled, const AuthSession::SignInTimings& timings,
                                   const std::function<bool (const juce::var& tokenAnswer)>& keepTokens,
                                   juce::String& errorText);
} // namespace velm
