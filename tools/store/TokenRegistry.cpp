#include "tools/store/TokenRegistry.h"

#include "platform/Random.h"
#include "platform/Sha256.h"

#include <cctype>

namespace velm::store
{
namespace
{
constexpr auto codeLifetime = std::chrono::minutes (10);

std::string randomToken (const char* prefix)
{
    unsigned char bytes[24];

    if (! platform::randomBytes (bytes, sizeof (bytes)))
        return {};

    return prefix + juce::String::toHexString (bytes, (int) sizeof (bytes), 0).toStdString();
}

std::string s256 (const std::string& verifier)
{
    auto digest = platform::Sha256::of (verifier.data(), verifier.size());
    return juce::Base64::toBase64 (digest.data(), digest.size())
        .replaceCharacter ('+', '-')
        .replaceCharacter ('/', '_')
        .trimCharactersAtEnd ("=")
        .toStdString();
}

// RFC 7636: 43 to 128 unreserved characters.
bool isWellFormedVerifier (const std::string& verifier)
{
    if (verifier.size() < 43 || verifier.size() > 128)
        return false;

    for (auto c : verifier)
        if (! (std::isalnum ((unsigned char) c) || c == '-' || c == '.' || c == '_' || c == '~'))
            return false;

    return true;
}
} // namespace

TokenRegistry& TokenRegistry::shared()
{
    static TokenRegistry registry;
    return registry;
}

std::string TokenRegistry::issueCode (const CodeGrant& grant)
{
    auto code = randomToken ("code-");
    std::lock_guard<std::mutex> guard (lock);
    codes[code] = { grant, Clock::now() };
    return code;
}

std::optional<IssuedTokens> TokenRegistry::redeemCode (const std::string& code, const std::string& verifier,
                                                       const std::string& redirectUri, const std::string& clientId)
{
    {
        std::lock_guard<std::mutex> guard (lock);
        auto found = codes.find (code);

        if (found == codes.end())
            return std::nullopt;

        auto pending = found->second;
        codes.erase (found);

        if (Clock::now() - pending.issued > codeLifetime || pending.grant.clientId != clientId ||
            pending.grant.redirectUri != redirectUri || ! isWellFormedVerifier (verifier) ||
            s256 (verifier) != pending.grant.codeChallenge)
            return std::nullopt;
    }

    return startSession();
}

std::optional<IssuedTokens> TokenRegistry::rotate (const std::string& refreshToken)
{
    {
        std::lock_guard<std::mutex> guard (lock);
        auto found = sessions.find (refreshToken);

        if (refreshToken.empty() || found == sessions.end())
            return std::nullopt;

        accessOwners.erase (found->second.accessToken);
        retiredAccessTokens.insert (found->second.accessToken);
        sessions.erase (found);
    }

    return startSession();
}

void TokenRegistry::revoke (const std::string& accessToken)
{
    std::lock_guard<std::mutex> guard (lock);
    auto owner = accessOwners.find (accessToken);

    if (owner == accessOwners.end())
        return;

    sessions.erase (owner->second);
    accessOwners.erase (owner);
}

TokenCheck TokenRegistry::check (const std::string& accessToken) const
{
    std::lock_guard<std::mutex> guard (lock);

    if (accessToken.empty())
        return TokenCheck::invalid;

    if (retiredAccessTokens.count (accessToken) != 0)
        return TokenCheck::expired;

    auto owner = accessOwners.find (accessToken);

    if (owner == accessOwners.end())
        return TokenCheck::invalid;

    auto& session = sessions.at (owner->second);
    return Clock::now() < session.accessExpires ? TokenCheck::valid : TokenCheck::expired;
}

IssuedTokens TokenRegistry::issueTokens()
{
    return startSession();
}

void TokenRegistry::setAccessLifetime (int seconds)
{
    std::lock_guard<std::mutex> guard (lock);
    accessLifetimeSeconds = seconds;
}

void TokenRegistry::expireAccessTokens()
{
    std::lock_guard<std::mutex> guard (lock);

    for (auto& [refreshToken, session] : sessions)
        session.accessExpires = Clock::now();
}

void TokenRegistry::reset()
{
    std::lock_guard<std::mutex> guard (lock);
    accessLifetimeSeconds = defaultAccessLifetimeSeconds;
    codes.clear();
    sessions.clear();
    accessOwners.clear();
    retiredAccessTokens.clear();
}

IssuedTokens TokenRegistry::startSession()
{
    IssuedTokens tokens { randomToken ("access-"), randomToken ("refresh-"), 0 };
    std::lock_guard<std::mutex> guard (lock);
    tokens.expiresIn = accessLifetimeSeconds;
    sessions[tokens.refreshToken] = { tokens.accessToken, tokens.refreshToken,
                                      Clock::now() + std::chrono::seconds (accessLifetimeSeconds) };
    accessOwners[tokens.accessToken] = tokens.refreshToken;
    return tokens;
}
} // namespace velm::store
