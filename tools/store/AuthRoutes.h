#pragma once

#include "tools/store/Store.h"
#include "tools/store/TokenRegistry.h"

namespace velm::store
{
/** The header that carries the access token. */
inline constexpr const char* accessTokenHeader = "X-Orvo-Velm-Token";

/** Checks the request's "X-Orvo-Velm-Token" header against the shared TokenRegistry. */
TokenCheck checkAccessToken (const httplib::Request& request);

/** The site's 401 answer for a token that did not pass: "orvo_velm_token_expired" for
    `expired`, "orvo_velm_invalid_token" otherwise. A route guards itself with:

        if (auto check = checkAccessToken (request); check != TokenCheck::valid)
            return refuseAccessToken (response, check);
*/
void refuseAccessToken (httplib::Response& response, TokenCheck check);

/** The site's error answer: {"code": ..., "message": ..., "data": {"status": ...}}. */
void siteError (httplib::Response& response, int status, const std::string& code, const std::string& message);

struct AuthOptions
{
    /** The sign-in page sends the browser back with a code at once, without asking. */
    bool autoApprove = false;

    /** Who the page approves as when it does not ask (TokenRegistry's account names). */
    std::string autoApproveAccount = demoUserAccount;

    /** Told the account of every staff unlock the site grants. */
    std::function<void (const std::string& account)> onStaffUnlock;
};

/** The sign-in page at authorizePath, "/token" (authorization code with PKCE, and refresh),
    "/revoke", and the signed-in account's "/me", "/library" and "/betas", which need a
    valid token. `origin` is the address the client uses for the store.

    The staff confirmation is the sign-in page with the scope "admin": only the staff
    member can give it, and "/token" exchanges its code (with "scope": "admin") only when
    the request carries a valid access token of that same staff account. The answer holds
    a staff token and its lifetime, and no refresh token.
*/
void addAuthRoutes (Store& store, const std::string& origin, AuthOptions options = {});
} // namespace velm::store
