/*
 * Issues and checks sign-in codes, access and refresh tokens, and staff tokens, all held in
 * memory. A code is redeemed once for a grant, which can start a session; sessions are stored by
 * refresh token, with a second map leading from access token to refresh token. The two maps must
 * change together, because lookups assume that each access token listed there has a session. Staff
 * tokens hang on the session's id instead, so they survive a refresh but end when the session is
 * revoked. One non-recursive mutex guards it all, so methods release it before calling another
 * that locks.
 */
#include "tools/store/TokenRegistry.h"

#include "platform/Random.h"
#include "platform/Sha256.h"

#include <cctype>

namespace velm::store
{
namespace
{
constexpr auto codeLifetime = std::chrono::minutes (10);

// Gives the prefix followed by 48 hex digits for the 24 random bytes, or an empty string when no
// random bytes are available.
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
    // Converts to the URL-safe Base64 alphabet without padding, the form in which a PKCE S256
    // challenge arrives. A 32-byte digest gives 44 characters with one "=", so 43 remain.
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

std::optional<CodeGrant> TokenRegistry::redeemGrant (const std::string& code, const std::string& verifier,
                                                     const std::string& redirectUri, const std::string& clientId)
{
    std::lock_guard<std::mutex> guard (lock);
    auto found = codes.find (code);

    if (found == codes.end())
        return std::nullopt;

    // Copied before the erase invalidates `found`. Erasing ahead of the checks means that a failed
    // attempt uses the code up too, so a caller cannot try again with another verifier.
    auto pending = found->second;
    codes.erase (found);

    if (Clock::now() - pending.issued > codeLifetime || pending.grant.clientId != clientId ||
        pending.grant.redirectUri != redirectUri || ! isWellFormedVerifier (verifier) ||
        s256 (verifier) != pending.grant.codeChallenge)
        return std::nullopt;

    return pending.grant;
}

std::optional<IssuedTokens> TokenRegistry::redeemCode (const std::string& code, const std::string& verifier,
                                                       const std::string& redirectUri, const std::string& clientId)
{
    auto grant = redeemGrant (code, verifier, redirectUri, clientId);

    // A code with a scope has already been consumed by redeemGrant at this point, even though no
    // session follows.
    if (! grant.has_value() || ! grant->scope.empty())
        return std::nullopt;

    return startSession (grant->account, randomToken ("session-"));
}

std::optional<IssuedTokens> TokenRegistry::rotate (const std::string& refreshToken)
{
    std::string account, id;

    {
        std::lock_guard<std::mutex> guard (lock);
        auto found = sessions.find (refreshToken);

        if (refreshToken.empty() || found == sessions.end())
            return std::nullopt;

        // With tokens A1 and R1 replaced by A2 and R2, A1 moves to the retired set so that check
        // reports it as expired, not invalid. R1 is gone, so a second rotate with it gives
        // nothing.
        accessOwners.erase (found->second.accessToken);
        retiredAccessTokens.insert (found->second.accessToken);
        account = found->second.account;
        // Carrying the id over to the new session is what keeps its staff tokens tied to it.
        id = found->second.id;
        sessions.erase (found);
    }

    // Called outside the block above because startSession takes the same lock.
    return startSession (account, id);
}

void TokenRegistry::revoke (const std::string& accessToken)
{
    std::lock_guard<std::mutex> guard (lock);
    // Expiry is not looked at, so an expired access token that has not been replaced still ends
    // its session.
    auto owner = accessOwners.find (accessToken);

    if (owner == accessOwners.end())
        return;

    auto id = sessions.at (owner->second).id;

    for (auto staff = staffTokens.begin(); staff != staffTokens.end();)
        staff = staff->second.sessionId == id ? staffTokens.erase (staff) : std::next (staff);

    // This order matters: `owner` supplies the session's key and is invalid after its own erase.
    sessions.erase (owner->second);
    accessOwners.erase (owner);
}

TokenCheck TokenRegistry::check (const std::string& accessToken) const
{
    std::lock_guard<std::mutex> guard (lock);

    if (accessToken.empty())
        return TokenCheck::invalid;

    // Retired tokens are no longer in `accessOwners`, so without this test they would read as
    // invalid.
    if (retiredAccessTokens.count (accessToken) != 0)
        return TokenCheck::expired;

    auto owner = accessOwners.find (accessToken);

    if (owner == accessOwners.end())
        return TokenCheck::invalid;

    auto& session = sessions.at (owner->second);
    return Clock::now() < session.accessExpires ? TokenCheck::valid : TokenCheck::expired;
}

// The caller must hold `lock` and use the pointer only while holding it. Null covers empty,
// unknown, retired and expired tokens alike.
const TokenRegistry::Session* TokenRegistry::sessionOf (const std::string& accessToken) const
{
    auto owner = accessOwners.find (accessToken);

    if (accessToken.empty() || owner == accessOwners.end())
        return nullptr;

    auto& session = sessions.at (owner->second);
    return Clock::now() < session.accessExpires ? &session : nullptr;
}

std::optional<std::string> TokenRegistry::accountOf (const std::string& accessToken) const
{
    std::lock_guard<std::mutex> guard (lock);

    if (auto* session = sessionOf (accessToken))
        return session->account;

    return std::nullopt;
}

std::optional<IssuedTokens> TokenRegistry::issueStaffToken (const std::string& sessionAccessToken)
{
    auto staffToken = randomToken ("staff-");
    std::lock_guard<std::mutex> guard (lock);
    auto* session = sessionOf (sessionAccessToken);

    if (session == nullptr || staffToken.empty())
        return std::nullopt;

    // The expiry counts from now and does not depend on the access token's remaining time.
    staffTokens[staffToken] = { session->id, session->account,
                                Clock::now() + std::chrono::seconds (staffLifetimeSeconds) };
    // The refresh token stays empty: a new staff token comes from another call with a valid access
    // token.
    return IssuedTokens { staffToken, {}, staffLifetimeSeconds };
}

StaffTokenCheck TokenRegistry::checkStaffToken (const std::string& staffToken) const
{
    std::lock_guard<std::mutex> guard (lock);
    auto found = staffTokens.find (staffToken);

    if (staffToken.empty() || found == staffTokens.end())
        return {};

    if (Clock::now() >= found->second.expires)
        return { TokenCheck::expired, found->second.account };

    return { TokenCheck::valid, found->second.account };
}

IssuedTokens TokenRegistry::issueTokens (const std::string& account)
{
    return startSession (account, randomToken ("session-"));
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

void TokenRegistry::expireStaffTokens()
{
    std::lock_guard<std::mutex> guard (lock);

    for (auto& [staffToken, grant] : staffTokens)
        grant.expires = Clock::now();
}

void TokenRegistry::reset()
{
    std::lock_guard<std::mutex> guard (lock);
    accessLifetimeSeconds = defaultAccessLifetimeSeconds;
    // All maps are emptied under one lock, so no access token is left pointing to a missing
    // session. Retired tokens are forgotten as well and then read as invalid.
    codes.clear();
    sessions.clear();
    accessOwners.clear();
    retiredAccessTokens.clear();
    staffTokens.clear();
}

IssuedTokens TokenRegistry::startSession (const std::string& account, std::string id)
{
    IssuedTokens tokens { randomToken ("access-"), randomToken ("refresh-"), 0 };
    std::lock_guard<std::mutex> guard (lock);
    // Read under the lock, together with the expiry below, so that the announced lifetime matches
    // the stored one even if setAccessLifetime runs at the same time.
    tokens.expiresIn = accessLifetimeSeconds;
    sessions[tokens.refreshToken] = { tokens.accessToken, tokens.refreshToken,
                                      Clock::now() + std::chrono::seconds (accessLifetimeSeconds), account,
                                      std::move (id) };
    accessOwners[tokens.accessToken] = tokens.refreshToken;
    return tokens;
}
} // namespace velm::store
