/*
 * Runs the store's sign-in and account routes on a local HTTPS server and checks what they answer.
 * A sign-in page request leads to a one-use code, "/token" trades that code and its verifier for
 * an access and a refresh token, and the access token then opens the account routes. Most tests
 * skip the page and take codes or tokens straight from the shared token registry, which is the
 * same one the routes consult, so a change made there shows in the next answer. The page routes
 * are added by the helper that plays the browser, because their approval setting differs between
 * tests.
 */
#include "core/SignInSupport.h"
#include "net/ApiClient.h"
#include "tools/store/AuthorizePage.h"

namespace velm::test
{
namespace
{
class AuthRoutesTest : public SignInFixture
{
protected:
    // Sends the four values as they are given, without checking them, so a test can spoil one and
    // keep the rest right. An empty verifier is still sent as an empty member, not left out.
    ApiResult exchange (const std::string& code, const std::string& codeVerifier, const std::string& redirectUri,
                        const std::string& clientId)
    {
        return apiRequest ("POST", "/token",
                           object ({ { "grant_type", "authorization_code" },
                                     { "code", juce::String (code) },
                                     { "code_verifier", juce::String (codeVerifier) },
                                     { "redirect_uri", juce::String (redirectUri) },
                                     { "client_id", juce::String (clientId) } }));
    }

    ApiResult refresh (const juce::String& refreshToken)
    {
        return apiRequest ("POST", "/token",
                           object ({ { "grant_type", "refresh_token" }, { "refresh_token", refreshToken } }));
    }

    // The code is bound to this client, redirect URI and challenge. An exchange has to match all
    // three, the challenge by way of the verifier behind it.
    std::string newCode() { return store::TokenRegistry::shared().issueCode ({ "orvo-velm", redirect, challenge }); }

    // Adds the page routes with the wanted approval setting before it asks for the page. The
    // client checks the server's certificate against the test CA and, as httplib does by default,
    // doesn't follow redirects, so a 302 reaches the test with its Location header intact.
    httplib::Result browse (const std::string& query, bool autoApprove)
    {
        store::addAuthRoutes (server, server.origin(), { autoApprove });
        httplib::SSLClient browser ("127.0.0.1", server.port());
        browser.set_ca_cert_path (server.caFile().c_str());
        browser.enable_server_certificate_verification (true);
        return browser.Get ((std::string (store::authorizePath) + "?" + query).c_str());
    }

    // The redirect URI and the state are percent-encoded so that a quote, "&" or "=" inside them
    // stays part of the value and can't start another parameter.
    static std::string signInQuery (const std::string& redirectUri, const std::string& state)
    {
        return "response_type=code&client_id=orvo-velm&redirect_uri=" +
               httplib::detail::encode_query_param (redirectUri) + "&code_challenge=" + challenge +
               "&code_challenge_method=S256&state=" + httplib::detail::encode_query_param (state) +
               "&device_name=box&platform=linux&velm_version=0.2.5";
    }
};
} // namespace

TEST_F (AuthRoutesTest, CodeIsExchangedOnlyWithItsVerifierRedirectAndClient)
{
    struct Case
    {
        const char* what;
        std::string verifier, redirectUri, clientId;
    };

    // Each row differs from the good request in one value, so a refusal can be traced to that
    // value. The second row catches a store that compares the verifier with the challenge directly
    // instead of hashing it first.
    const Case refused[] = {
        { "wrong verifier", "eBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk", redirect, "orvo-velm" },
        { "challenge as verifier", challenge, redirect, "orvo-velm" },
        { "wrong redirect URI", verifier, "http://127.0.0.1:5556/callback", "orvo-velm" },
        { "wrong client", verifier, redirect, "other-app" },
        { "no verifier", "", redirect, "orvo-velm" },
    };

    for (auto& c : refused)
    {
        SCOPED_TRACE (c.what);
        // Each row needs its own code. A refused attempt spends the code, so with a shared one the
        // later rows would be refused for that reason and prove nothing about their own value.
        auto result = exchange (newCode(), c.verifier, c.redirectUri, c.clientId);
        EXPECT_EQ (result.status, 400);
        EXPECT_EQ (result.code, "invalid_grant");
        EXPECT_FALSE (result.message.isEmpty());
        // The status is repeated inside the JSON body, and both places have to agree.
        EXPECT_EQ ((int) result.json["data"]["status"], 400);
    }

    auto code = newCode();
    auto granted = exchange (code, verifier, redirect, "orvo-velm");
    EXPECT_EQ (granted.status, 200);
    EXPECT_TRUE (granted.json["access_token"].toString().isNotEmpty());
    EXPECT_TRUE (granted.json["refresh_token"].toString().isNotEmpty());
    EXPECT_EQ ((int) granted.json["expires_in"], store::TokenRegistry::defaultAccessLifetimeSeconds);

    // A code works once, and a refused attempt uses it up as well.
    EXPECT_EQ (exchange (code, verifier, redirect, "orvo-velm").code, "invalid_grant");
    // The first attempt sends the challenge as verifier and is refused. The second sends the right
    // verifier for the same code and must fail too, otherwise a stolen code could be tried with
    // one verifier after another.
    auto tried = newCode();
    exchange (tried, challenge, redirect, "orvo-velm");
    EXPECT_EQ (exchange (tried, verifier, redirect, "orvo-velm").code, "invalid_grant");

    EXPECT_EQ (apiRequest ("POST", "/token", object ({ { "grant_type", "password" } })).code, "unsupported_grant_type");
    // The body here is valid JSON but a plain string, so the route has to cope with a body that
    // has no members to look up.
    EXPECT_EQ (apiRequest ("POST", "/token", juce::var ("not an object")).status, 400);
}

TEST_F (AuthRoutesTest, RefreshTokensRotate)
{
    // The lifetime is set to a value other than the default, so that "expires_in" below shows the
    // registry's current setting and not a constant.
    store::TokenRegistry::shared().setAccessLifetime (120);
    auto first = store::TokenRegistry::shared().issueTokens();

    auto renewed = refresh (first.refreshToken);
    ASSERT_EQ (renewed.status, 200);
    EXPECT_EQ ((int) renewed.json["expires_in"], 120);
    auto access = renewed.json["access_token"].toString();
    EXPECT_NE (access, juce::String (first.accessToken));
    EXPECT_NE (renewed.json["refresh_token"].toString(), juce::String (first.refreshToken));

    // The first refresh replaced both tokens, so the old refresh token is refused although it was
    // valid a moment ago.
    auto reused = refresh (first.refreshToken);
    EXPECT_EQ (reused.status, 400);
    EXPECT_EQ (reused.code, "invalid_grant");

    // The replaced access token reads as expired, so a call still using it refreshes.
    EXPECT_EQ (apiRequest ("GET", "/me", std::nullopt, juce::String (first.accessToken)).code,
               "orvo_velm_token_expired");
    EXPECT_EQ (apiRequest ("GET", "/me", std::nullopt, access).status, 200);
}

TEST_F (AuthRoutesTest, AccountRoutesNeedAValidToken)
{
    auto tokens = store::TokenRegistry::shared().issueTokens();
    const juce::String token (tokens.accessToken);

    // Two of the paths carry a query, which shows that the token check works the same with and
    // without one.
    for (auto* path : { "/me", "/library?include=subscription", "/betas?platform=linux" })
    {
        SCOPED_TRACE (path);
        EXPECT_EQ (apiRequest ("GET", path, std::nullopt, token).status, 200);

        auto missing = apiRequest ("GET", path);
        EXPECT_EQ (missing.status, 401);
        EXPECT_EQ (missing.code, "orvo_velm_invalid_token");
        EXPECT_EQ ((int) missing.json["data"]["status"], 401);
        // A token the registry never issued gets the same code as no token at all. Only a token
        // that was once good is reported as expired.
        EXPECT_EQ (apiRequest ("GET", path, std::nullopt, "access-unknown").code, "orvo_velm_invalid_token");
    }

    // The distinction matters to the client: "expired" makes it refresh and repeat the call, while
    // "invalid" ends its session.
    store::TokenRegistry::shared().expireAccessTokens();
    auto expired = apiRequest ("GET", "/me", std::nullopt, token);
    EXPECT_EQ (expired.status, 401);
    EXPECT_EQ (expired.code, "orvo_velm_token_expired");

    // A new pair is needed because the first access token has just been expired. Revoking is asked
    // for with the access token alone, yet it must end the refresh token as well, or the session
    // could be renewed after signing out.
    auto fresh = store::TokenRegistry::shared().issueTokens();
    apiRequest ("POST", "/revoke", juce::var (new juce::DynamicObject()), juce::String (fresh.accessToken));
    EXPECT_EQ (apiRequest ("GET", "/me", std::nullopt, juce::String (fresh.accessToken)).code,
               "orvo_velm_invalid_token");
    EXPECT_EQ (refresh (fresh.refreshToken).code, "invalid_grant");
}

TEST_F (AuthRoutesTest, DemoAccountHasALibraryAndTheCatalogueBeta)
{
    const juce::String token (store::TokenRegistry::shared().issueTokens().accessToken);

    auto me = apiRequest ("GET", "/me", std::nullopt, token).json;
    EXPECT_EQ (me["display_name"].toString(), "Demo User");
    EXPECT_TRUE ((bool) me["vantry"]["active"]);

    // Slug and state are joined into one entry such as "velm-verb=owned", so a single lookup
    // checks that the product is there and that its state is right.
    juce::StringArray states;
    auto library = apiRequest ("GET", "/library?include=subscription", std::nullopt, token).json;

    if (auto* items = library["items"].getArray())
        for (auto& item : *items)
            states.add (item["slug"].toString() + "=" + item["state"].toString());

    EXPECT_TRUE (states.contains ("velm-verb=owned"));
    EXPECT_TRUE (states.contains ("velm-keys=subscribed"));
    EXPECT_TRUE (states.contains ("velm-mod=preorder"));
    // Searching the joined text finds the slug whatever state follows it, so the beta must be
    // absent from the library altogether.
    EXPECT_FALSE (states.joinIntoString (",").contains ("velm-lab"));

    auto betas = apiRequest ("GET", "/betas?platform=linux", std::nullopt, token).json;
    EXPECT_TRUE ((bool) betas["tester"]);
    // The catalogue's own beta, then one offered to testers only.
    ASSERT_EQ (betas["products"].size(), 2);
    const char* slugs[] = { "velm-lab", "velm-prism" };

    for (int i = 0; i < 2; ++i)
    {
        SCOPED_TRACE (slugs[i]);
        auto product = betas["products"][i];
        EXPECT_EQ (product["slug"].toString(), slugs[i]);
        EXPECT_EQ (product["status"].toString(), "beta");
        // The entry for the platform has to be an object. A missing entry or a plain value gives a
        // null pointer here.
        EXPECT_NE (product["platforms"]["linux"].getDynamicObject(), nullptr);
    }
}

TEST_F (AuthRoutesTest, SignInPageAsksFirstAndEscapesWhatItShows)
{
    // This state would close an attribute and open a script if it were written into the page as it
    // is. The page must show it with each quote and angle bracket turned into an entity, as
    // spelled out below.
    auto page = browse (signInQuery (redirect, "s\"><script>x</script>"), false);
    ASSERT_TRUE (page);
    EXPECT_EQ (page->status, 200);
    EXPECT_NE (page->body.find ("Sign in as the demo user"), std::string::npos);
    EXPECT_EQ (page->body.find ("<script>"), std::string::npos);
    EXPECT_NE (page->body.find ("s&quot;&gt;&lt;script&gt;x&lt;/script&gt;"), std::string::npos);
    // Without automatic approval the page may not send the browser anywhere yet, so no code leaves
    // the store before the user agrees.
    EXPECT_FALSE (page->has_header ("Location"));
}

TEST_F (AuthRoutesTest, AutoApproveRedirectsToTheLoopbackCallbackAtOnce)
{
    auto answer = browse (signInQuery (redirect, "st-1"), true);
    ASSERT_TRUE (answer);
    EXPECT_EQ (answer->status, 302);

    // Leaving out the query when the address is turned back into text lets it be compared with the
    // plain redirect URI. The added parameters are then checked by name and order.
    juce::URL back (juce::String (answer->get_header_value ("Location")));
    EXPECT_EQ (back.toString (false), juce::String (redirect));
    EXPECT_EQ (back.getParameterNames(), juce::StringArray ({ "code", "state" }));
    EXPECT_EQ (parameter (back, "state"), "st-1");
    // Exchanging the code shows that it was bound to the challenge and redirect URI from the
    // query.
    EXPECT_EQ (exchange (parameter (back, "code").toStdString(), verifier, redirect, "orvo-velm").status, 200);
}

TEST_F (AuthRoutesTest, SignInRequestsThatCouldSendTheCodeElsewhereAreRefused)
{
    // The redirect rows cover a foreign host, a host that merely begins with the loopback address,
    // a path that climbs out of the callback, a host name in place of the number, and a port above
    // 65535. The others have an empty state, a response type other than "code" and a challenge
    // method other than S256.
    const std::string queries[] = {
        signInQuery ("https://evil.example/callback", "s"),
        signInQuery ("http://127.0.0.1.evil.example:5555/callback", "s"),
        signInQuery ("http://127.0.0.1:5555/callback/../steal", "s"),
        signInQuery ("http://localhost:5555/callback", "s"),
        signInQuery ("http://127.0.0.1:99999/callback", "s"),
        signInQuery (redirect, ""),
        "response_type=token&client_id=orvo-velm&redirect_uri=" + httplib::detail::encode_query_param (redirect) +
            "&code_challenge=" + challenge + "&code_challenge_method=S256&state=s",
        "response_type=code&client_id=orvo-velm&redirect_uri=" + httplib::detail::encode_query_param (redirect) +
            "&code_challenge=" + challenge + "&code_challenge_method=plain&state=s",
    };

    for (auto& query : queries)
    {
        SCOPED_TRACE (query);
        // Automatic approval is on, so a query that passed the checks would be redirected at once.
        // A 400 without a Location shows that the checks come before the approval.
        auto answer = browse (query, true);
        ASSERT_TRUE (answer);
        EXPECT_EQ (answer->status, 400);
        EXPECT_FALSE (answer->has_header ("Location"));
    }
}
} // namespace velm::test
