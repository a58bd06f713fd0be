/*
 * Drives the site's staff routes over HTTP, from the confirmation page through the token exchange
 * to the desk work and its activity log. The helpers build each stage on the one before: a code
 * and a session make a staff token, and that token opens the routes below "/admin/". Codes and
 * sessions come straight from the shared token registry, so a test can combine ones that a browser
 * would not bring together. The activity log serves as the second witness for what a request did.
 */
#include "core/StaffSupport.h"
#include "model/StaffRecords.h"
#include "net/ApiClient.h"

namespace velm::test
{
namespace
{
// The helpers take the account, scope and session separately, so that a test can get exactly one
// of them wrong.
class AdminRoutesTest : public StaffFixture
{
protected:
    // Issues a code as if the account had already confirmed in the browser. An empty scope gives
    // the code of a plain sign-in.
    std::string staffCode (const std::string& account = store::demoStaffAccount, const std::string& scope = "admin")
    {
        return store::TokenRegistry::shared().issueCode ({ "orvo-velm", redirect, challenge, account, scope });
    }

    // Trades a code for a token, with sessionToken naming the session that asks. A void scope
    // leaves the field out of the body, which is a different request from one with an empty or
    // unknown scope.
    ApiResult exchange (const std::string& code, const juce::String& sessionToken, const juce::var& scope = "admin")
    {
        auto body = object ({ { "grant_type", "authorization_code" },
                              { "code", juce::String (code) },
                              { "code_verifier", juce::String (verifier) },
                              { "redirect_uri", juce::String (redirect) },
                              { "client_id", "orvo-velm" } });

        if (! scope.isVoid())
            body.getDynamicObject()->setProperty ("scope", scope);

        return apiRequest ("POST", "/token", body, sessionToken);
    }

    // A new session on each call, so a test that needs the same one twice must keep the result.
    juce::String sessionOf (const std::string& account)
    {
        return juce::String (store::TokenRegistry::shared().issueTokens (account).accessToken);
    }

    /** A staff token as the unlock gets it. */
    juce::String unlocked()
    {
        return exchange (staffCode(), sessionOf (store::demoStaffAccount)).json["access_token"].toString();
    }

    // Opens the authorize page over TLS, trusting only the test server's own certificate
    // authority. The options decide the answer: with {} the page itself comes back, and with an
    // approving account the site answers at once with a redirect.
    httplib::Result browse (const std::string& query, store::AuthOptions options)
    {
        addRoutes (options);
        httplib::SSLClient browser ("127.0.0.1", server.port());
        browser.set_ca_cert_path (server.caFile().c_str());
        browser.enable_server_certificate_verification (true);
        // The client does not follow redirects by default, so the 302 and its Location header
        // reach the test.
        return browser.Get ((std::string (store::authorizePath) + "?" + query).c_str());
    }

    static std::string signInQuery (const std::string& scope)
    {
        // The redirect address is percent-encoded because its own punctuation would otherwise be
        // read as part of the query. An empty scope drops the parameter and so asks for the plain
        // sign-in.
        return "response_type=code&client_id=orvo-velm&redirect_uri=" + httplib::detail::encode_query_param (redirect)
               + "&code_challenge=" + challenge + "&code_challenge_method=S256&state=st-1&device_name=box"
               + (scope.empty() ? std::string() : "&scope=" + scope);
    }

    // Entries come newest first, which is why the tests look at front() for the latest action.
    std::vector<StaffActivityEntry> activity (const juce::String& token)
    {
        return parseStaffActivity (apiRequest ("GET", "/admin/activity", std::nullopt, token).json);
    }
};
} // namespace

TEST_F (AdminRoutesTest, ConfirmationPageGivesStaffAccessToTheStaffMemberOnly)
{
    auto page = browse (signInQuery ("admin"), {});
    // The result converts to false when no answer arrived, and it must not be dereferenced then,
    // hence the assertion before the checks.
    ASSERT_TRUE (page);
    EXPECT_EQ (page->status, 200);
    EXPECT_NE (page->body.find ("Confirm staff access"), std::string::npos);
    EXPECT_NE (page->body.find ("Confirm as the demo staff member"), std::string::npos);
    // The demo user's button must be absent here, though the plain page further down has it.
    EXPECT_EQ (page->body.find ("Sign in as the demo user"), std::string::npos);
    EXPECT_NE (page->body.find ("name=\"scope\" value=\"admin\""), std::string::npos);

    // An unknown scope is refused on the page itself with 400, not sent back to the redirect
    // address.
    auto unknown = browse (signInQuery ("everything"), {});
    ASSERT_TRUE (unknown);
    EXPECT_EQ (unknown->status, 400);

    struct Case
    {
        const char* what;
        const char* account;
        const char* outcome;
    };

    // Both accounts approve the same request. The demo user's approval still returns to the
    // program, but with an error in place of a code.
    const Case cases[] = {
        { "approved as the demo user", store::demoUserAccount, "error=access_denied" },
        { "approved as the staff member", store::demoStaffAccount, "code=" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto answer = browse (signInQuery ("admin"), { true, c.account, {} });
        ASSERT_TRUE (answer);
        EXPECT_EQ (answer->status, 302);
        EXPECT_NE (answer->get_header_value ("Location").find (c.outcome), std::string::npos)
            << answer->get_header_value ("Location");
    }

    // The plain sign-in page offers both demo accounts.
    auto signIn = browse (signInQuery (""), {});
    ASSERT_TRUE (signIn);
    EXPECT_NE (signIn->body.find ("Sign in as the demo user"), std::string::npos);
    EXPECT_NE (signIn->body.find ("Sign in as the demo staff member"), std::string::npos);
}

// A grant needs three things to agree: the session, the account that confirmed the code, and the
// scope in both code and request. Each refused row breaks one of them.
TEST_F (AdminRoutesTest, TokenEndpointGivesAStaffTokenOnlyToTheConfirmingStaffSession)
{
    // Both sessions are made once and shared by the rows, so the successful exchange at the end
    // also shows that the refusals did not harm the staff session.
    auto staffSession = sessionOf (store::demoStaffAccount);
    auto userSession = sessionOf (store::demoUserAccount);

    struct Case
    {
        const char* what;
        std::string code;
        juce::String session;
        juce::var scope;
        int status;
        const char* errorCode;
    };

    // Each row gets a code of its own as the table is built, so no row depends on what an earlier
    // exchange did to a code. The status tells the cases apart: 401 for a missing or unknown
    // session, 403 for an account that is not staff, 400 for a code or scope that does not fit.
    const Case refused[] = {
        { "no session", staffCode(), {}, "admin", 401, "orvo_velm_invalid_token" },
        { "unknown session", staffCode(), "access-unknown", "admin", 401, "orvo_velm_invalid_token" },
        { "the demo user's session", staffCode(), userSession, "admin", 403, "orvo_velm_not_staff" },
        { "a code the demo user confirmed", staffCode (store::demoUserAccount), staffSession, "admin", 403,
          "orvo_velm_not_staff" },
        { "a sign-in code", staffCode (store::demoStaffAccount, ""), staffSession, "admin", 400, "invalid_grant" },
        { "a staff code without the scope", staffCode(), staffSession, juce::var(), 400, "invalid_grant" },
        { "another scope", staffCode(), staffSession, "everything", 400, "invalid_scope" },
    };

    for (auto& c : refused)
    {
        SCOPED_TRACE (c.what);
        auto answer = exchange (c.code, c.session, c.scope);
        EXPECT_EQ (answer.status, c.status);
        EXPECT_EQ (answer.code, c.errorCode);
        // The program shows the site's message when there is one, so each refusal must carry a
        // sentence.
        EXPECT_FALSE (answer.message.isEmpty());
    }

    auto granted = exchange (staffCode(), staffSession);
    ASSERT_EQ (granted.status, 200);
    EXPECT_TRUE (granted.json["access_token"].toString().startsWith ("staff-"));
    // In seconds: 900 / 60 = 15 minutes, the length that StaffConsole names in its notice.
    EXPECT_EQ ((int) granted.json["expires_in"], 900);
    EXPECT_EQ (granted.json["scope"].toString(), "admin");
    // Without a refresh token the unlock cannot be prolonged; a new one needs a new confirmation.
    EXPECT_TRUE (granted.json["refresh_token"].isVoid());

    // The staff token is no session token, and the session is still the staff member's own.
    EXPECT_EQ (apiRequest ("GET", "/me", std::nullopt, granted.json["access_token"].toString()).status, 401);
    auto me = apiRequest ("GET", "/me", std::nullopt, staffSession);
    EXPECT_TRUE ((bool) me.json["admin"]);
    EXPECT_EQ (me.json["email"].toString(), "staff@orvonic.test");
    EXPECT_FALSE ((bool) apiRequest ("GET", "/me", std::nullopt, userSession).json["admin"]);
    // The exchange itself is logged, and reading the log with the new token also proves that it
    // works.
    EXPECT_EQ (activity (granted.json["access_token"].toString()).front().summary, "Unlocked the staff console");
}

// Tries four unusable tokens and one good token on eight routes, so a route added without the
// check would show up once it is listed here.
TEST_F (AdminRoutesTest, StaffRoutesNeedAValidStaffToken)
{
    auto& registry = store::TokenRegistry::shared();
    auto staffSession = sessionOf (store::demoStaffAccount);
    auto expired = exchange (staffCode(), staffSession).json["access_token"].toString();
    // The order matters: this expires the staff tokens issued so far, so the good token must be
    // fetched afterwards.
    registry.expireStaffTokens();
    auto token = exchange (staffCode(), staffSession).json["access_token"].toString();

    // A second session of the same account, so that signing it out leaves staffSession and its
    // token alone.
    auto leaving = registry.issueTokens (store::demoStaffAccount);
    auto leftBehind = juce::String (registry.issueStaffToken (leaving.accessToken)->accessToken);
    apiRequest ("POST", "/revoke", object ({}), juce::String (leaving.accessToken));

    const std::pair<const char*, const char*> routes[] = {
        { "GET", "/admin/customers?search=ada" }, { "POST", "/admin/orders/resend" },
        { "GET", "/admin/betas" },                { "POST", "/admin/betas/state" },
        { "POST", "/admin/betas/testers/add" },   { "POST", "/admin/betas/testers/remove" },
        { "POST", "/admin/installers/reread" },   { "GET", "/admin/activity" },
    };

    struct Refusal
    {
        const char* what;
        juce::String token;
        const char* code;
    };

    // Only the expired token gets a code of its own; the other three read as a locked console.
    const Refusal refusals[] = {
        { "no token", {}, "orvo_velm_staff_locked" },
        { "the session's own token", staffSession, "orvo_velm_staff_locked" },
        { "an expired staff token", expired, "orvo_velm_staff_expired" },
        { "the staff token of a session that signed out", leftBehind, "orvo_velm_staff_locked" },
    };

    for (auto& [method, path] : routes)
    {
        SCOPED_TRACE (path);
        std::optional<juce::var> body;

        // The body is an empty object, enough for a POST to reach the token check, which must
        // answer before the missing fields are looked at.
        if (juce::String (method) == "POST")
            body = object ({});

        for (auto& refusal : refusals)
        {
            SCOPED_TRACE (refusal.what);
            auto answer = apiRequest (method, path, body, refusal.token);
            EXPECT_EQ (answer.status, 401);
            EXPECT_EQ (answer.code, refusal.code);
        }

        // Only the token check matters here. With an empty body a POST may still be refused for
        // its content, so any status but 401 passes.
        EXPECT_NE (apiRequest (method, path, body, token).status, 401);
    }
}

// The cases run in order and build on each other. The tester is added, refused as a duplicate,
// removed, and then not found, so moving or dropping a row changes what later rows should expect.
TEST_F (AdminRoutesTest, DeskWorkIsCheckedAndEveryActionLogged)
{
    auto token = unlocked();
    auto post = [&token] (const char* path, const juce::var& body) { return apiRequest ("POST", path, body, token); };

    struct Case
    {
        const char* what;
        // A function rather than a result, so that the request is sent inside the loop, between
        // the two readings of the log, and not while the table is built.
        std::function<ApiResult()> send;
        int status;
        const char* logged; ///< how the newest log line afterwards starts; nullptr when nothing is logged
    };

    const Case cases[] = {
        { "a search of one letter", [&] { return apiRequest ("GET", "/admin/customers?search=a", std::nullopt, token); },
          400, nullptr },
        { "a search", [&] { return apiRequest ("GET", "/admin/customers?search=ADA", std::nullopt, token); }, 200,
          "Searched the customers for \"ADA\"" },
        { "re-sending an order", [&] { return post ("/admin/orders/resend", object ({ { "order", "1042" } })); }, 200,
          "Re-sent the e-mail of order 1042 to ada.brandt@example.com" },
        { "re-sending an unknown order", [&] { return post ("/admin/orders/resend", object ({ { "order", "9" } })); },
          404, nullptr },
        { "closing a beta",
          [&] { return post ("/admin/betas/state", object ({ { "slug", "velm-lab" }, { "open", false } })); }, 200,
          "Closed the beta of Velm Lab" },
        { "closing without saying so", [&] { return post ("/admin/betas/state", object ({ { "slug", "velm-lab" } })); },
          400, nullptr },
        { "adding a tester",
          [&] { return post ("/admin/betas/testers/add", object ({ { "slug", "velm-lab" }, { "email", "x@y.example" } })); },
          200, "Added x@y.example to the testers of Velm Lab" },
        { "adding the tester again",
          [&] { return post ("/admin/betas/testers/add", object ({ { "slug", "velm-lab" }, { "email", "X@Y.example" } })); },
          409, nullptr },
        { "adding something that is no address",
          [&] { return post ("/admin/betas/testers/add", object ({ { "slug", "velm-lab" }, { "email", "x@y" } })); },
          400, nullptr },
        { "adding to an unknown beta",
          [&] { return post ("/admin/betas/testers/add", object ({ { "slug", "nope" }, { "email", "x@y.example" } })); },
          404, nullptr },
        { "removing a tester",
          [&] {
              return post ("/admin/betas/testers/remove", object ({ { "slug", "velm-lab" }, { "email", "x@y.example" } }));
          },
          200, "Removed x@y.example from the testers of Velm Lab" },
        { "removing someone who is not testing",
          [&] {
              return post ("/admin/betas/testers/remove", object ({ { "slug", "velm-lab" }, { "email", "x@y.example" } }));
          },
          404, nullptr },
        { "re-reading the installers", [&] { return post ("/admin/installers/reread", object ({})); }, 200,
          "Re-read the installers: " },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Reading the log adds no entry itself; otherwise the size comparisons below would be off
        // by one.
        auto before = activity (token);
        auto answer = c.send();
        EXPECT_EQ (answer.status, c.status);

        // A refusal without a message fails here, while a success needs none.
        EXPECT_TRUE (answer.succeeded() || answer.message.isNotEmpty());

        auto after = activity (token);

        if (c.logged == nullptr)
        {
            EXPECT_EQ (after.size(), before.size());
            continue;
        }

        // Exactly one new entry. The assertion also stops the test before front() is used on a log
        // that did not grow.
        ASSERT_EQ (after.size(), before.size() + 1);
        EXPECT_TRUE (after.front().summary.startsWith (c.logged)) << after.front().summary;
        EXPECT_EQ (after.front().actor, "staff@orvonic.test");
    }

    // What the changes did, read back.
    auto betas = parseStaffBetas (apiRequest ("GET", "/admin/betas", std::nullopt, token).json);
    // Stops the test before betas[0] is read from an empty list.
    ASSERT_FALSE (betas.empty());
    EXPECT_EQ (betas[0].slug, "velm-lab");
    EXPECT_FALSE (betas[0].open);
    // The tester was added and removed above, so the list must be back without the address.
    EXPECT_FALSE (betas[0].testers.contains ("x@y.example"));

    // The lower-case search finds one customer with two orders.
    auto found = parseStaffCustomers (apiRequest ("GET", "/admin/customers?search=ada", std::nullopt, token).json);
    ASSERT_EQ (found.size(), 1u);
    EXPECT_EQ (found[0].orders.size(), 2u);
}
} // namespace velm::test
