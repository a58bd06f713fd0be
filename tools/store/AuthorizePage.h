#pragma once

#include <httplib.h>

#include <optional>
#include <string>

namespace velm::store
{
/** Where the site's sign-in page lives below its origin. */
inline constexpr const char* authorizePath = "/orvo-velm/authorize/";

/** The client the demo site knows. */
inline constexpr const char* knownClientId = "orvo-velm";

/** The one scope a request may ask for: the staff console's second confirmation. */
inline constexpr const char* staffScope = "admin";

/** A sign-in request to the authorize page, as the client sends it. */
struct AuthorizeRequest
{
    std::string redirectUri;
    std::string codeChallenge;
    std::string state;
    std::string deviceName;
    std::string scope; ///< empty for a sign-in, staffScope for the staff confirmation
};

/** The request's parameters (query or form) when they make a valid request: response type
    "code", the known client, an S256 challenge, a state, a redirect URI of the form
    "http://127.0.0.1:" + port + "/callback", so that a code never leaves this computer,
    and no scope or the staff scope.
*/
std::optional<AuthorizeRequest> readAuthorizeRequest (const httplib::Request& request);

/** The decisions the pages post back: approval as the demo user or as the demo staff
    member, or "decline".
*/
inline constexpr const char* approveAsUser = "approve";
inline constexpr const char* approveAsStaff = "approve-staff";

/** For a sign-in, the page with the "Sign in as the demo user" and "Sign in as the demo
    staff member" buttons; for the staff scope, the page that confirms staff access, which
    only the staff member can give. Both post the request back.
*/
std::string approvalPage (const AuthorizeRequest& request);

/** The page for a request that is not valid. */
std::string invalidRequestPage();

/** The loopback address the browser goes to with the outcome: `redirectUri` with the
    parameter (e.g. "code" or "error") and the request's state.
*/
std::string callbackLocation (const AuthorizeRequest& request, const std::string& name, const std::string& value);
} // namespace velm::store
