/*
 * Runs the demo store's sign-in and guards the account routes with it. The browser opens the
 * authorize page, an approval has the shared TokenRegistry issue a code, and the redirect carries
 * it back to the client. The client then trades the code at "/token" for tokens, which later
 * requests present in a header. A staff unlock takes the same path with its own scope, but also
 * needs a valid session of the same account. All state lives in the registry, so the handlers keep
 * none.
 */
#include "tools/store/AuthRoutes.h"

#include "tools/store/AuthorizePage.h"
#include "tools/store/DemoAccount.h"
#include "tools/store/Replies.h"

namespace velm::store
{
namespace
{
std::string jsonText (const juce::var& value)
{
    return juce::JSON::toString (value, true).toStdString();
}

// Gives an empty string for a missing member or one that is not text. The text is not trimmed, so
// codes, verifiers and tokens reach the registry exactly as sent.
std::string textMember (const juce::var& object, const char* name)
{
    auto value = object.getDynamicObject() != nullptr ? object[name] : juce::var();
    return value.isString() ? value.toString().toStdString() : std::string();
}

void tokenAnswer (httplib::Response& response, const IssuedTokens& tokens)
{
    // The object is reference-counted: the juce::var made from it in the last line takes it over
    // and frees it, so there is no delete.
    auto* answer = new juce::DynamicObject();
    answer->setProperty ("access_token", juce::String (tokens.accessToken));
    answer->setProperty ("refresh_token", juce::String (tokens.refreshToken));
    answer->setProperty ("expires_in", tokens.expiresIn);
    answer->setProperty ("token_type", "Bearer");
    reply::json (response, 200, jsonText (juce::var (answer)));
}

// Turns a staff confirmation into a staff token. The steps narrow down in order: a valid session,
// a grant with the staff scope, the same staff account on both sides, then the token itself.
void exchangeStaffCode (const httplib::Request& request, httplib::Response& response, const juce::var& body,
                        const AuthOptions& options)
{
    // Whose confirmation this is comes from the session, checked before the code is used up.
    if (auto check = checkAccessToken (request); check != TokenCheck::valid)
        return refuseAccessToken (response, check);

    auto& registry = TokenRegistry::shared();
    auto sessionToken = request.get_header_value (accessTokenHeader);
    auto account = registry.accountOf (sessionToken);
    auto grant = registry.redeemGrant (textMember (body, "code"), textMember (body, "code_verifier"),
                                       textMember (body, "redirect_uri"), textMember (body, "client_id"));

    // A grant from an ordinary sign-in has another scope and is refused with the same answer as an
    // unknown code.
    if (! grant.has_value() || grant->scope != staffScope)
        return siteError (response, 400, "invalid_grant",
                          "This staff confirmation could not be completed. Choose Unlock again.");

    // The account that confirmed in the browser must be the one signed in here. If the demo user's
    // session sends a code that the staff member approved, the accounts differ and the answer is
    // 403.
    if (! account.has_value() || grant->account != *account || ! demo::isStaff (*account))
        return siteError (response, 403, "orvo_velm_not_staff", "This account has no staff access.");

    // The staff token is issued from the session token, and the registry can still decline; that
    // is answered like an invalid session.
    auto staff = registry.issueStaffToken (sessionToken);

    if (! staff.has_value())
        return refuseAccessToken (response, TokenCheck::invalid);

    auto* answer = new juce::DynamicObject();
    answer->setProperty ("access_token", juce::String (staff->accessToken));
    answer->setProperty ("expires_in", staff->expiresIn);
    answer->setProperty ("scope", staffScope);
    answer->setProperty ("token_type", "Bearer");
    reply::json (response, 200, jsonText (juce::var (answer)));

    // Called after the answer is filled in, and only if set, because calling an empty
    // std::function throws.
    if (options.onStaffUnlock)
        options.onStaffUnlock (*account);
}

// Picks the exchange by grant_type and scope. The staff case is tested first, so that the next
// test can refuse whatever scope is left.
void exchangeToken (const httplib::Request& request, httplib::Response& response, const AuthOptions& options)
{
    auto body = juce::JSON::parse (juce::String::fromUTF8 (request.body.data(), (int) request.body.size()));

    if (body.getDynamicObject() == nullptr)
        return siteError (response, 400, "invalid_request", "The request is not valid.");

    auto grant = textMember (body, "grant_type");
    auto scope = textMember (body, "scope");
    auto& registry = TokenRegistry::shared();

    if (grant == "authorization_code" && scope == staffScope)
        return exchangeStaffCode (request, response, body, options);

    // This also catches a refresh_token request with the staff scope, so a refresh can't be used
    // to gain staff access.
    if (! scope.empty())
        return siteError (response, 400, "invalid_scope", "This kind of access is not offered.");

    if (grant == "authorization_code")
    {
        if (auto tokens = registry.redeemCode (textMember (body, "code"), textMember (body, "code_verifier"),
                                               textMember (body, "redirect_uri"), textMember (body, "client_id")))
            return tokenAnswer (response, *tokens);

        return siteError (response, 400, "invalid_grant", "This sign-in could not be completed. Choose Sign in again.");
    }

    if (grant == "refresh_token")
    {
        // The old refresh token goes in and a whole new answer comes out, including the refresh
        // token that the client has to use next.
        if (auto tokens = registry.rotate (textMember (body, "refresh_token")))
            return tokenAnswer (response, *tokens);

        return siteError (response, 400, "invalid_grant", "Your session has ended. Sign in again.");
    }

    siteError (response, 400, "unsupported_grant_type", "This kind of request is not supported.");
}

// Wraps a function that merely builds JSON in the token check, so answer runs only for a valid
// token and its result goes out with status 200.
Handler needingToken (std::function<juce::var (const httplib::Request&)> answer)
{
    return [answer = std::move (answer)] (const httplib::Request& request, httplib::Response& response) {
        if (auto check = checkAccessToken (request); check != TokenCheck::valid)
            return refuseAccessToken (response, check);

        reply::json (response, 200, jsonText (answer (request)));
    };
}

// Serves both the page and the approval. The account matters only when approved is true; otherwise
// the page is shown and no code is issued.
void authorize (const httplib::Request& request, httplib::Response& response, bool approved,
                const std::string& account)
{
    auto signIn = readAuthorizeRequest (request);

    // A bad request gets a page instead of a redirect, because its redirect address has not passed
    // the checks and must not be followed.
    if (! signIn.has_value())
    {
        response.status = 400;
        response.set_content (invalidRequestPage(), "text/html; charset=utf-8");
        return;
    }

    if (! approved)
    {
        response.status = 200;
        response.set_content (approvalPage (*signIn), "text/html; charset=utf-8");
        return;
    }

    // Staff access is refused here already for anyone but staff, not only at "/token".
    if (signIn->scope == staffScope && ! demo::isStaff (account))
        return response.set_redirect (callbackLocation (*signIn, "error", "access_denied"), 302);

    // The code is tied to the client, redirect address, challenge, account and scope. The exchange
    // must later present the verifier that belongs to the challenge, so the code by itself is not
    // enough. The known client id can be written in here because readAuthorizeRequest accepts no
    // other.
    auto code = TokenRegistry::shared().issueCode (
        { knownClientId, signIn->redirectUri, signIn->codeChallenge, account, signIn->scope });
    response.set_redirect (callbackLocation (*signIn, "code", code), 302);
}
} // namespace

TokenCheck checkAccessToken (const httplib::Request& request)
{
    return TokenRegistry::shared().check (request.get_header_value (accessTokenHeader));
}

void refuseAccessToken (httplib::Response& response, TokenCheck check)
{
    if (check == TokenCheck::expired)
        siteError (response, 401, "orvo_velm_token_expired", "Your session needs to be renewed.");
    else
        siteError (response, 401, "orvo_velm_invalid_token", "You are not signed in.");
}

void siteError (httplib::Response& response, int status, const std::string& code, const std::string& message)
{
    // The status is repeated inside the body, so a client that sees only the JSON still has it.
    auto* data = new juce::DynamicObject();
    data->setProperty ("status", status);

    auto* error = new juce::DynamicObject();
    error->setProperty ("code", juce::String (code));
    error->setProperty ("message", juce::String (message));
    error->setProperty ("data", juce::var (data));
    reply::json (response, status, jsonText (juce::var (error)));
}

// The lambdas hold their own copies of options and origin, so the caller's may go away after this
// call.
void addAuthRoutes (Store& store, const std::string& origin, AuthOptions options)
{
    store.route ("GET", authorizePath, [options] (const httplib::Request& request, httplib::Response& response) {
        authorize (request, response, options.autoApprove, options.autoApproveAccount);
    });

    // Handles the buttons of the approval page. The hidden fields come back through the browser,
    // so they are read and checked afresh, just as for the GET.
    store.route ("POST", authorizePath, [] (const httplib::Request& request, httplib::Response& response) {
        auto decision = request.get_param_value ("decision");

        if (decision == approveAsUser)
            return authorize (request, response, true, demoUserAccount);

        if (decision == approveAsStaff)
            return authorize (request, response, true, demoStaffAccount);

        // Any other decision, a missing one included, counts as a refusal and is reported to the
        // client's callback.
        if (auto signIn = readAuthorizeRequest (request))
            return response.set_redirect (callbackLocation (*signIn, "error", "access_denied"), 302);

        // Reached only when the request did not pass the checks, so this call ends in the 400
        // page.
        authorize (request, response, false, {});
    });

    store.apiRoute ("POST", "/token", [options] (const httplib::Request& request, httplib::Response& response) {
        exchangeToken (request, response, options);
    });

    store.apiRoute ("POST", "/revoke", [] (const httplib::Request& request, httplib::Response& response) {
        // The outcome is not looked at, so the answer is the same whatever token the header holds.
        TokenRegistry::shared().revoke (request.get_header_value (accessTokenHeader));
        reply::json (response, 200, "{\"revoked\":true}");
    });

    store.apiRoute ("GET", "/me", needingToken ([origin] (const httplib::Request& request) {
                        auto account = TokenRegistry::shared().accountOf (request.get_header_value (accessTokenHeader));
                        return demo::account (origin, account.value_or (demoUserAccount));
                    }));
    store.apiRoute ("GET", "/library", needingToken ([origin] (const httplib::Request&) { return demo::library (origin); }));

    // Worked out once here; "/betas" hands the folder on with each request.
    auto installers = juce::File (juce::String (store.home())).getChildFile ("installers");
    store.apiRoute ("GET", "/betas", needingToken ([origin, installers] (const httplib::Request& request) {
                        return demo::betas (origin, request.get_param_value ("platform"), installers);
                    }));
}
} // namespace velm::store
