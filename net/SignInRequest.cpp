/*
 * Builds the values and the address that start a browser sign-in. The URL carries only the
 * challenge, a hash of the verifier, so the caller has to keep the verifier for the later
 * exchange.
 */
#include "net/SignInRequest.h"

#include "site/SiteConstants.h"
#include "platform/PlatformNames.h"
#include "platform/Random.h"
#include "platform/Sha256.h"

#include <vector>

namespace velm
{
juce::String base64Url (const void* data, size_t size)
{
    return juce::Base64::toBase64 (data, size)
        .replaceCharacter ('+', '-')
        .replaceCharacter ('/', '_')
        .trimCharactersAtEnd ("=");
}

juce::String randomBase64Url (size_t size)
{
    std::vector<unsigned char> bytes (size);

    // The empty result is the only sign of failure, so callers must test for it before using the
    // text as a secret.
    if (! platform::randomBytes (bytes.data(), bytes.size()))
        return {};

    return base64Url (bytes.data(), bytes.size());
}

juce::String codeChallengeFor (const juce::String& verifier)
{
    // The raw digest bytes are encoded, not their hex form: 32 bytes give 43 characters once the
    // padding is gone.
    auto digest = platform::Sha256::of (verifier.toRawUTF8(), verifier.getNumBytesAsUTF8());
    return base64Url (digest.data(), digest.size());
}

juce::String loopbackRedirectUri (int port)
{
    return "http://127.0.0.1:" + juce::String (port) + "/callback";
}

juce::URL signInPageUrl (const SignInRequest& request)
{
    auto url = juce::URL (site::authorizeUrl())
        .withParameter ("response_type", "code")
        .withParameter ("client_id", site::clientId())
        .withParameter ("redirect_uri", request.redirectUri)
        .withParameter ("code_challenge", request.codeChallenge)
        .withParameter ("code_challenge_method", "S256")
        .withParameter ("state", request.state)
        .withParameter ("device_name", request.deviceName.isNotEmpty() ? request.deviceName : juce::String ("PC"))
        .withParameter ("platform", platform::names::platformKey)
        .withParameter ("velm_version", identity::applicationVersion);

    // withParameter returns a new URL and leaves `url` unchanged, so its result has to be
    // returned.
    return request.scope.isEmpty() ? url : url.withParameter ("scope", request.scope);
}
} // namespace velm
