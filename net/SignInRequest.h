#pragma once

#include <juce_core/juce_core.h>

namespace velm
{
/** Standard Base64 with "+" as "-", "/" as "_" and no trailing "=". */
juce::String base64Url (const void* data, size_t size);

/** `size` bytes from the system's random source as base64url; empty when the source fails. */
juce::String randomBase64Url (size_t size);

/** The PKCE S256 challenge of a code verifier: base64url of the SHA-256 of its ASCII bytes. */
juce::String codeChallengeFor (const juce::String& verifier);

/** "http://127.0.0.1:" + port + "/callback" */
juce::String loopbackRedirectUri (int port);

/** The values one sign-in request carries to the site's sign-in page. */
struct SignInRequest
{
    juce::String redirectUri;
    juce::String codeChallenge;
    juce::String state;
    juce::String deviceName; ///< the computer's name; "PC" is sent when empty
    juce::String scope;      ///< what else the page is asked to confirm; not sent when empty
};

/** The sign-in page (`site::authorizeUrl`) with the request's parameters, in the order the
    site documents them, and "scope" last when the request has one.
*/
juce::URL signInPageUrl (const SignInRequest& request);
} // namespace velm
