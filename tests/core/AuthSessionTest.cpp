/*
 * Drives a session against the local store and checks when it sends, refreshes, repeats or gives
 * up. A call first looks at how long the access token still lasts by the session's clock,
 * refreshes it if needed, and refreshes again if the site answers that it has expired. A refused
 * token ends the session, clears the stored secret and runs a callback that the fixture counts.
 * Tests sign in with tokens the store's registry issued, may replace a route with a fixed answer,
 * and then compare the server's request log with the expected order of calls.
 */
#include "core/SignInSupport.h"
#include "storage/SecretStore.h"
#include "tools/store/Replies.h"

#include <condition_variable>

namespace velm::test
{
namespace
{
// The session's clock stands still at this second, so expiry times can be worked out exactly: 90
// seconds left is stored as 1700000090.
constexpr juce::int64 now = 1700000000;

class AuthSessionTest : public SignInFixture
{
protected:
    // The base fixture is set up first. The callback only counts, so a test can tell a session
    // that was ended for the user from one that was signed out on request.
    void SetUp() override
    {
        SignInFixture::SetUp();
        session.onSessionEnded = [this] {
            ++sessionsEnded;
        };
    }

    /** Signs the session in with tokens the store knows, valid for `secondsLeft` by the session's clock. */
    store::IssuedTokens signIn (int secondsLeft = 3600)
    {
        // The time left is told to the session alone. The registry keeps its own lifetime for the
        // token, so the two can be made to disagree about whether it is still good.
        auto tokens = store::TokenRegistry::shared().issueTokens();
        session.storeTokens (tokenAnswer (tokens, secondsLeft));
        // The log is emptied so that the paths a test compares begin with its own call.
        server.clearLog();
        return tokens;
    }

    // Status and body are copied into the handler, which outlives this call and gives the same
    // answer however often it is asked.
    void answerEveryCall (const std::string& path, int status, const std::string& body)
    {
        server.apiRoute ("GET", path, [status, body] (const httplib::Request&, httplib::Response& response) {
            store::reply::json (response, status, body);
        });
    }

    // The answer function is copied because the route runs later, when the session asks for new
    // tokens. Tests call this again to change the answer between rounds.
    void answerRefresh (std::function<void (httplib::Response&)> answer)
    {
        server.apiRoute ("POST", "/token",
                         [answer] (const httplib::Request&, httplib::Response& response) { answer (response); });
    }

    AuthSession session { [] {
        return now;
    } };
    // Atomic because the session is also called from two threads at once in one of the tests.
    std::atomic<int> sessionsEnded { 0 };
};
} // namespace

TEST_F (AuthSessionTest, TokensAreStoredAsOneLineOfJsonAndLoadedByTheNextSession)
{
    session.storeTokens (tokenAnswer ({ "a1", "r1", 0 }, 90));

    auto secret = SecretStore::readSecret ("tokens");
    ASSERT_TRUE (secret.has_value());
    EXPECT_EQ (secret->toString(), "{\"access\": \"a1\", \"refresh\": \"r1\", \"access_expires_at\": 1700000090}");

    // This session runs on the default clock, not the fixed one. It still reads the same expiry,
    // because the secret holds a moment in time and not a number of seconds left.
    AuthSession next;
    EXPECT_TRUE (next.isSignedIn());
    EXPECT_EQ (next.snapshot().accessToken, "a1");
    EXPECT_EQ (next.snapshot().refreshToken, "r1");
    EXPECT_EQ (next.snapshot().accessExpiresAt, now + 90);

    // Without "expires_in" a token lasts an hour.
    session.storeTokens (tokenAnswer ({ "a2", "r2", 0 }, std::nullopt));
    EXPECT_EQ (session.snapshot().accessExpiresAt, now + 3600);

    // Clearing has to empty the session in memory and delete the secret. If the secret stayed, the
    // next session to start would be signed in again.
    session.clearTokens();
    EXPECT_FALSE (session.isSignedIn());
    EXPECT_EQ (session.snapshot().accessExpiresAt, 0);
    EXPECT_FALSE (SecretStore::readSecret ("tokens").has_value());
    EXPECT_FALSE (AuthSession().isSignedIn());
}

TEST_F (AuthSessionTest, StoredTokensThatAreNotAnObjectMeanSignedOut)
{
    // The texts are no JSON at all, JSON of the wrong kind, and an object that lacks the refresh
    // token. The last one shows that half a pair isn't loaded, even though its access token could
    // be read.
    for (auto* text : { "not json", "[\"a\", \"r\"]", "{\"access\": \"a\"}" })
    {
        SCOPED_TRACE (text);
        ASSERT_TRUE (SecretStore::writeSecret ("tokens", juce::MemoryBlock (text, strlen (text))));
        AuthSession loaded;
        EXPECT_FALSE (loaded.isSignedIn());
        EXPECT_EQ (loaded.snapshot().accessExpiresAt, 0);
    }
}

TEST_F (AuthSessionTest, WithoutAnAccessTokenNothingIsCalled)
{
    // Nobody has signed in, so the session makes up this 401 itself. No session ended either,
    // which is why the callback must stay silent.
    auto result = session.get ("/me");
    EXPECT_EQ (result.status, 401);
    EXPECT_EQ (result.code, "orvo_velm_invalid_token");
    EXPECT_TRUE (server.requests().empty());
    EXPECT_EQ (sessionsEnded, 0);
}

TEST_F (AuthSessionTest, TokenWithLessThanAMinuteLeftIsRefreshedFirst)
{
    // The limit lies between 59 and 60 seconds: a token expiring at 1700000059 is refreshed before
    // the call, one expiring at 1700000060 is used as it is.
    const std::pair<int, std::vector<std::string>> cases[] = {
        { 59, { "/token", "/me" } },
        { 60, { "/me" } },
        { 0, { "/token", "/me" } },
    };

    for (auto& [secondsLeft, paths] : cases)
    {
        SCOPED_TRACE (secondsLeft);
        auto tokens = signIn (secondsLeft);

        auto result = session.get ("/me");
        EXPECT_EQ (result.status, 200);
        EXPECT_EQ (requestedPaths(), paths);
        // Two paths mean a refresh took place, and then the access token must have changed. With
        // one path it must be the token from the sign-in.
        EXPECT_EQ (session.snapshot().accessToken != juce::String (tokens.accessToken), paths.size() == 2);
    }
}

TEST_F (AuthSessionTest, ExpiredAnswerRefreshesAndRepeatsTheCallOnce)
{
    // A route guarded the way the store's own routes are.
    server.apiRoute ("POST", "/events", [] (const httplib::Request& request, httplib::Response& response) {
        // The check uses the registry, so the first call is refused with the old token and the
        // repeated one is accepted with the new.
        if (auto check = store::checkAccessToken (request); check != store::TokenCheck::valid)
            return store::refuseAccessToken (response, check);

        store::reply::json (response, 200, "{\"accepted\": 1}");
    });

    auto tokens = signIn();
    // The session believes it has an hour left and won't refresh beforehand. It can learn of the
    // expiry only from the answer to its call.
    store::TokenRegistry::shared().expireAccessTokens();

    auto result = session.post ("/events", juce::JSON::parse ("{\"events\": []}"));
    EXPECT_EQ (result.status, 200);
    EXPECT_EQ ((int) result.json["accepted"], 1);
    EXPECT_EQ (requestedPaths(), (std::vector<std::string> { "/events", "/token", "/events" }));

    auto requests = server.requests();
    ASSERT_EQ (requests.size(), 3u);
    // The first request went out with the old token and the third with the one the session now
    // holds. The body has to be the same in both, or the repeated call would lose the events.
    EXPECT_EQ (requests[0].headers.find ("X-Orvo-Velm-Token")->second, tokens.accessToken);
    EXPECT_EQ (requests[2].headers.find ("X-Orvo-Velm-Token")->second, session.snapshot().accessToken.toStdString());
    EXPECT_NE (session.snapshot().accessToken, juce::String (tokens.accessToken));
    EXPECT_EQ (requests[2].body, requests[0].body);
    EXPECT_EQ (sessionsEnded, 0);
}

TEST_F (AuthSessionTest, SecondExpiredAnswerIsReturnedAndTheSessionStays)
{
    signIn();
    // This route says "expired" whatever token it gets, so a session that kept repeating would
    // never stop. One refresh and one repeat are allowed, then the answer goes to the caller. The
    // refresh itself succeeded, so the session is kept.
    answerEveryCall ("/me", 401, "{\"code\": \"orvo_velm_token_expired\", \"message\": \"Renew.\"}");

    auto result = session.get ("/me");
    EXPECT_EQ (result.status, 401);
    EXPECT_EQ (result.code, "orvo_velm_token_expired");
    EXPECT_EQ (requestedPaths(), (std::vector<std::string> { "/me", "/token", "/me" }));
    EXPECT_TRUE (session.isSignedIn());
    EXPECT_TRUE (SecretStore::readSecret ("tokens").has_value());
    EXPECT_EQ (sessionsEnded, 0);
}

TEST_F (AuthSessionTest, AnyOther401EndsTheSession)
{
    // An empty body and an object without a code count as refusals too. Only the "expired" code
    // leads to a refresh, so "/token" must not appear in the log.
    for (auto* body :
         { "", "{}", "{\"code\": \"orvo_velm_invalid_token\"}", "{\"code\": \"orvo_velm_session_revoked\"}" })
    {
        SCOPED_TRACE (body);
        // The round before ended the session and raised the count, so both are put back before the
        // next body is tried.
        sessionsEnded = 0;
        signIn();
        answerEveryCall ("/library", 401, body);

        auto result = session.get ("/library");
        EXPECT_EQ (result.status, 401);
        EXPECT_EQ (requestedPaths(), (std::vector<std::string> { "/library" }));
        EXPECT_FALSE (session.isSignedIn());
        EXPECT_FALSE (SecretStore::readSecret ("tokens").has_value());
        EXPECT_EQ (sessionsEnded, 1);
    }
}

TEST_F (AuthSessionTest, RefreshEndsTheSessionOnlyWhenTheSiteRefusesTheRefreshToken)
{
    struct Case
    {
        int status;
        std::string code;
        bool ends;
        juce::String logLine;
    };

    // A 400 ends the session only with "invalid_grant", a 401 with any code or none. Another 400,
    // a server error or a broken answer says nothing about the refresh token, so the session
    // outlives it.
    const Case cases[] = {
        { 400, "invalid_grant", true, "session refresh: HTTP 400 invalid_grant, signed out" },
        { 401, "", true, "session refresh: HTTP 401, signed out" },
        { 401, "orvo_velm_session_revoked", true, "session refresh: HTTP 401 orvo_velm_session_revoked, signed out" },
        { 400, "invalid_request", false, "session refresh: HTTP 400 invalid_request, kept the session" },
        { 500, "", false, "session refresh: HTTP 500, kept the session" },
        { 0, "", false, "session refresh: HTTP 0, kept the session" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.logLine);
        sessionsEnded = 0;
        answerRefresh ([c] (httplib::Response& response) {
            auto body = c.code.empty() ? std::string ("{}") : "{\"code\": \"" + c.code + "\", \"message\": \"No.\"}";

            // Status 0 stands for an answer that breaks off: the body is cut after 4 characters,
            // and the session has to treat it as no answer, though it began with a 200.
            if (c.status == 0)
                store::reply::cutAfter (response, 200, "{\"access_token\": \"cut\"}", 4);
            else
                store::reply::json (response, c.status, body);
        });
        // With 30 seconds left the refresh comes before the call. When it fails, "/me" is not
        // asked at all, whichever way the session goes.
        auto tokens = signIn (30);

        auto result = session.get ("/me");
        EXPECT_EQ (requestedPaths(), (std::vector<std::string> { "/token" }));
        EXPECT_TRUE (log.contains (c.logLine));
        EXPECT_EQ (session.isSignedIn(), ! c.ends);
        EXPECT_EQ (SecretStore::readSecret ("tokens").has_value(), ! c.ends);
        EXPECT_EQ (sessionsEnded, c.ends ? 1 : 0);

        if (c.ends)
        {
            EXPECT_EQ (result.status, 401);
            EXPECT_EQ (result.code, "orvo_velm_session_revoked");
        }
        else
        {
            // The caller gets status 0 and not a 401, so a passing fault doesn't look like being
            // signed out. The old refresh token stays and can be tried again later.
            EXPECT_EQ (result.status, 0);
            EXPECT_EQ (result.code, "");
            EXPECT_EQ (session.snapshot().refreshToken, juce::String (tokens.refreshToken));
        }
    }
}

// The callback runs with no lock of the session held, so it may use the session.
TEST_F (AuthSessionTest, SessionEndedCallbackMayCallIntoTheSession)
{
    answerRefresh ([] (httplib::Response& response) { store::reply::json (response, 401, "{}"); });
    // Left empty until the callback runs, so the check below can tell a callback that never ran
    // from one whose refresh returned false.
    std::optional<bool> refreshedInCallback;
    session.onSessionEnded = [this, &refreshedInCallback] {
        // Refreshing from inside the callback would hang if the session still held a lock it needs
        // here. The tokens are already gone by then, so the refresh returns false.
        refreshedInCallback = session.refresh (session.snapshot());
    };
    signIn (0);

    EXPECT_EQ (session.get ("/me").code, "orvo_velm_session_revoked");
    EXPECT_EQ (refreshedInCallback, std::optional<bool> (false));
}

TEST_F (AuthSessionTest, RefreshAnsweredWithoutTokensKeepsTheSession)
{
    // A 200 alone isn't a success. Without tokens in it the answer is handled as a failed refresh,
    // and the pair from the sign-in must not be overwritten with empty values.
    answerRefresh ([] (httplib::Response& response) { store::reply::json (response, 200, "{\"expires_in\": 60}"); });
    auto tokens = signIn (0);

    auto result = session.get ("/me");
    EXPECT_EQ (result.status, 0);
    EXPECT_EQ (session.snapshot().refreshToken, juce::String (tokens.refreshToken));
    EXPECT_TRUE (log.contains ("session refresh: HTTP 200, kept the session"));
}

// Both calls hear "expired" before either refreshes: the first refreshes, the second finds
// the new token and repeats without asking "/token" again.
TEST_F (AuthSessionTest, TwoCallsFindingTheTokenExpiredRefreshOnce)
{
    signIn();
    std::mutex lock;
    std::condition_variable arrived;
    int waiting = 0;

    server.apiRoute ("GET", "/me", [&] (const httplib::Request& request, httplib::Response& response) {
        std::unique_lock<std::mutex> guard (lock);

        // The first two calls are held here until both have arrived, then both are told "expired"
        // although the registry still accepts the token. Waiting releases the lock, which lets the
        // second call in. The count stays at 2 afterwards, so repeated calls pass by. The 10
        // seconds keep the test from hanging if the second call never comes.
        if (store::checkAccessToken (request) == store::TokenCheck::valid && waiting < 2)
        {
            ++waiting;
            arrived.notify_all();
            arrived.wait_for (guard, std::chrono::seconds (10), [&] { return waiting == 2; });
            return store::refuseAccessToken (response, store::TokenCheck::expired);
        }

        if (store::checkAccessToken (request) != store::TokenCheck::valid)
            return store::refuseAccessToken (response, store::checkAccessToken (request));

        store::reply::json (response, 200, "{}");
    });

    ApiResult first, second;
    std::thread one ([&] { first = session.get ("/me"); });
    std::thread two ([&] { second = session.get ("/me"); });
    // Each thread writes its own result, and both are joined before the results are read.
    one.join();
    two.join();

    EXPECT_EQ (first.status, 200);
    EXPECT_EQ (second.status, 200);
    EXPECT_EQ (server.countRequests (api ("/token")), 1u);
    // Two refused calls and two repeated ones make 4, with a single refresh between them.
    EXPECT_EQ (server.countRequests (api ("/me")), 4u);
}

TEST_F (AuthSessionTest, SignOutTellsTheSiteAndEndsTheTokens)
{
    auto tokens = signIn();

    // The site is told first, while the session still has the access token to send, and then the
    // tokens are dropped. The user asked for this, so the callback for ended sessions doesn't run.
    session.revoke();
    EXPECT_EQ (requestedPaths(), (std::vector<std::string> { "/revoke" }));
    EXPECT_EQ (server.requests()[0].headers.find ("X-Orvo-Velm-Token")->second, tokens.accessToken);
    EXPECT_EQ (server.requests()[0].body, "{}");
    EXPECT_EQ (store::TokenRegistry::shared().check (tokens.accessToken), store::TokenCheck::invalid);
    EXPECT_FALSE (session.isSignedIn());
    EXPECT_FALSE (SecretStore::readSecret ("tokens").has_value());
    EXPECT_EQ (sessionsEnded, 0);
}

TEST_F (AuthSessionTest, SignOutWhileTheSiteIsDownStillSignsOut)
{
    signIn();
    // With the server stopped the request can't be delivered. The local tokens and the secret have
    // to go all the same, or the user would appear signed in after signing out.
    server.stop();

    session.revoke();
    EXPECT_FALSE (session.isSignedIn());
    EXPECT_TRUE (session.snapshot().accessToken.isEmpty());
    EXPECT_FALSE (SecretStore::readSecret ("tokens").has_value());
    EXPECT_EQ (sessionsEnded, 0);
}
} // namespace velm::test
