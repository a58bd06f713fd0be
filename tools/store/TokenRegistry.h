#pragma once

#include <juce_core/juce_core.h>

#include <chrono>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace velm::store
{
/** What an access token is worth to the site. */
enum class TokenCheck
{
    valid,
    expired,
    invalid ///< missing, never issued, or revoked
};

/** The demo site's two accounts, as codes and sessions name them. */
inline constexpr const char* demoUserAccount = "demo-user";
inline constexpr const char* demoStaffAccount = "demo-staff";

/** A token answer of "/token". */
struct IssuedTokens
{
    std::string accessToken;
    std::string refreshToken;
    int expiresIn = 0;
};

/** What the sign-in page granted: the code is bound to these. */
struct CodeGrant
{
    std::string clientId;
    std::string redirectUri;
    std::string codeChallenge;
    std::string account = demoUserAccount; ///< who confirmed in the browser
    std::string scope;                     ///< "admin" for a staff confirmation, else empty
};

/** What a staff token is worth to the site, and whose it is. */
struct StaffTokenCheck
{
    TokenCheck check = TokenCheck::invalid;
    std::string account;
};

/** The demo site's sign-in codes and sessions. Access tokens are short-lived; refresh tokens
    rotate, each one good for a single refresh. There is one per process, shared by every
    store in it, so that any route can check a token from the request alone.
*/
class TokenRegistry final
{
public:
    static TokenRegistry& shared();

    /** A fresh single-use code for a sign-in the user approved. */
    std::string issueCode (const CodeGrant& grant);

    /** Takes a code once and gives what it granted. Nothing when the code is unknown, used
        or older than ten minutes, or when the client id, the redirect URI or the PKCE
        verifier (S256 against the code's challenge) does not match it.
    */
    std::optional<CodeGrant> redeemGrant (const std::string& code, const std::string& verifier,
                                          const std::string& redirectUri, const std::string& clientId);

    /** redeemGrant, then a new session for the account; nothing as well for a code with a
        scope, which confirms something for a session and never starts one.
    */
    std::optional<IssuedTokens> redeemCode (const std::string& code, const std::string& verifier,
                                            const std::string& redirectUri, const std::string& clientId);

    /** New tokens for a current refresh token, which stops working; the old access token
        then reads as expired. Nothing for any other refresh token.
    */
    std::optional<IssuedTokens> rotate (const std::string& refreshToken);

    /** Ends the session the access token belongs to; an unknown token is ignored. */
    void revoke (const std::string& accessToken);

    TokenCheck check (const std::string& accessToken) const;

    /** The account of a valid access token; nothing for any other token. */
    std::optional<std::string> accountOf (const std::string& accessToken) const;

    /** A staff token for the session of a valid access token, good for staffLifetimeSeconds
        and ended with that session; nothing for any other token.
    */
    std::optional<IssuedTokens> issueStaffToken (const std::string& sessionAccessToken);

    StaffTokenCheck checkStaffToken (const std::string& staffToken) const;

    /** Test-only: a signed-in session of `account` without the browser. */
    IssuedTokens issueTokens (const std::string& account = demoUserAccount);

    /** Test-only: the lifetime of access tokens issued from now on (default 900 s). */
    void setAccessLifetime (int seconds);

    /** Test-only: every access token issued so far reads as expired. */
    void expireAccessTokens();

    /** Test-only: every staff token issued so far reads as expired. */
    void expireStaffTokens();

    /** Test-only: forgets every code and session and restores the default lifetime. */
    void reset();

    static constexpr int defaultAccessLifetimeSeconds = 900;
    static constexpr int staffLifetimeSeconds = 900;

private:
    using Clock = std::chrono::steady_clock;

    struct PendingCode
    {
        CodeGrant grant;
        Clock::time_point issued;
    };

    struct Session
    {
        std::string accessToken;
        std::string refreshToken;
        Clock::time_point accessExpires;
        std::string account;
        std::string id; ///< stays the same when the tokens rotate
    };

    struct StaffGrant
    {
        std::string sessionId;
        std::string account;
        Clock::time_point expires;
    };

    IssuedTokens startSession (const std::string& account, std::string id);
    const Session* sessionOf (const std::string& accessToken) const;

    mutable std::mutex lock;
    int accessLifetimeSeconds = defaultAccessLifetimeSeconds;
    std::map<std::string, PendingCode> codes;
    std::map<std::string, Session> sessions;         ///< by refresh token
    std::map<std::string, std::string> accessOwners; ///< access token to refresh token
    std::set<std::string> retiredAccessTokens;       ///< replaced by a refresh: expired
    std::map<std::string, StaffGrant> staffTokens;
};
} // namespace velm::store
