#include "site/Links.h"
#include "core/SignInSupport.h"
#include "net/LoopbackReceiver.h"
#include "net/SignInRequest.h"
#include "storage/SecretStore.h"
#include "tools/store/AuthorizePage.h"
#include "tools/store/Replies.h"

#include <algorithm>

namespace velm::test
{
namespace
{
// Short slices keep the tests quick; the deadline only guards against a hang.
const AuthSession::SignInTimings quickTimings { 60000, 50, 300 };

// What differs between the receiver's answers. The rest of the page and its headers are the same
// and are checked in one place.
struct Page
{
    int status;
    std::string title;
    std::string message;
};

const Page notFound { 404, "Not found", "Go back to Orvo Velm." };
// Still a 200: the request had the right state but nothing to act on, so the user is told to start
// again and the receiver goes on waiting.
const Page wentWrong { 200, "Something went wrong", "Go back to Orvo Velm and choose Sign in again." };
const Page signedIn { 200, "You are signed in", "You can close this tab and go back to Orvo Velm." };
const Page declined { 200, "Sign-in cancelled", "Nothing was connected. You can close this tab." };

// Compares the headers as one exact text, so an extra, missing or reordered header fails. A failed
// assertion in here returns from this function only, and the calling test carries on.
void expectPage (const std::string& answer, const Page& page)
{
    auto split = answer.find ("\r\n\r\n");
    ASSERT_NE (split, std::string::npos) << answer;
    // The blank line that ends the headers is 4 characters long and is kept with them. The body
    // starts right after it.
    auto head = answer.substr (0, split + 4);
    auto body = answer.substr (split + 4);

    // The expected length is taken from the body that arrived, so a body that was cut short or a
    // wrongly counted length shows up here.
    EXPECT_EQ (head, "HTTP/1.1 " + std::to_string (page.status) + (page.status == 200 ? " OK" : " Not Found") +
                         "\r\nContent-Type: text/html; charset=utf-8\r\nContent-Length: " +
                         std::to_string (body.size()) + "\r\nCache-Control: no-store\r\nConnection: close\r\n\r\n");

    EXPECT_EQ (body.rfind ("<!doctype html>", 0), 0u);

    for (auto* part : { "<html lang=\"en\">", "<meta charset=\"utf-8\">", "<title>Orvo Velm</title>", "#0A0A0A",
                        "#F7F3EC", "#FCA85A", "max-width:420px" })
        EXPECT_NE (body.find (part), std::string::npos) << part;

    // The first and the last match are at the same place, so there is no second style block.
    EXPECT_EQ (body.find ("<style>"), body.rfind ("<style>"));
    EXPECT_NE (body.find ("<div class=\"c\"><p class=\"e\">Orvo Velm</p><h1>" + page.title + "</h1><p>" + page.message +
                          "</p></div>"),
               std::string::npos)
        << body;
}

/** The path and query of a loopback address, as the browser puts it in its request line. */
std::string targetOf (const juce::String& loopbackUrl)
{
    return ("/" + loopbackUrl.fromFirstOccurrenceOf ("://", false, false).fromFirstOccurrenceOf ("/", false, false))
        .toStdString();
}

class BrowserSignInTest : public SignInFixture
{
protected:
    /** The site's sign-in page as a browser gets it, approved by the user: the address it
        sends the browser back to.
    */
    juce::String approve (const juce::URL& link)
    {
        httplib::SSLClient browser ("127.0.0.1", server.port());
        browser.set_ca_cert_path (server.caFile().c_str());
        browser.enable_server_certificate_verification (true);

        // The client is already connected to the server's address, so the link is reduced to the
        // path and query behind the origin.
        auto target = link.toString (true).fromFirstOccurrenceOf (juce::String (server.origin()), false, false);
        auto page = browser.Get (target.toStdString().c_str());

        // An empty address is returned when the page isn't the expected one. The caller's check on
        // the start of the address then fails.
        if (! page || page->status != 200 || page->body.find ("Sign in as the demo user") == std::string::npos)
            return {};

        httplib::Params form;

        // The form sends back every parameter of the link unchanged and adds the decision, so the
        // site can bind the code to the same redirect URI and challenge.
        for (int i = 0; i < link.getParameterNames().size(); ++i)
            form.emplace (link.getParameterNames()[i].toStdString(), link.getParameterValues()[i].toStdString());

        form.emplace ("decision", "approve");
        auto answer = browser.Post (store::authorizePath, form);
        return answer && answer->status == 302 ? juce::String (answer->get_header_value ("Location")) : juce::String();
    }

    /** A code the site handed out for this sign-in link, as the approval would. */
    std::string codeFor (const juce::URL& link)
    {
        // Redirect URI and challenge come from the link, because the session will send the
        // matching redirect URI and verifier. A code bound to other values would be refused in the
        // exchange.
        return store::TokenRegistry::shared().issueCode ({ store::knownClientId,
                                                           parameter (link, "redirect_uri").toStdString(),
                                                           parameter (link, "code_challenge").toStdString() });
    }

    std::string callback (const juce::URL& link, const std::string& query)
    {
        // Sends one raw request to the receiver's port and returns the answer with its headers,
        // ready for the page check.
        return exchangeRaw (receiverPort (link), browserGet ("/callback?" + query, receiverPort (link)));
    }

    AuthSession session;
};
} // namespace

TEST_F (BrowserSignInTest, FullSignInThroughTheSitesPage)
{
    StandInOpener opener (home.folder());
    SignInAttempt attempt (session, quickTimings);

    auto link = opener.openedLink();
    ASSERT_TRUE (link.has_value());

    EXPECT_TRUE (link->toString (false).startsWith (site::authorizeUrl()));
    EXPECT_EQ (link->getParameterNames(),
               juce::StringArray ({ "response_type", "client_id", "redirect_uri", "code_challenge",
                                    "code_challenge_method", "state", "device_name", "platform", "velm_version" }));
    EXPECT_EQ (parameter (*link, "response_type"), "code");
    EXPECT_EQ (parameter (*link, "client_id"), "orvo-velm");
    // Ports below 1024 can need special rights, so the receiver must have been given a higher one.
    EXPECT_GE (receiverPort (*link), 1024);
    EXPECT_EQ (parameter (*link, "redirect_uri"), loopbackRedirectUri (receiverPort (*link)));
    // A SHA-256 hash has 32 bytes, which make 43 characters in base64url without padding.
    EXPECT_EQ (parameter (*link, "code_challenge").length(), 43);
    EXPECT_EQ (parameter (*link, "code_challenge_method"), "S256");
    EXPECT_EQ (parameter (*link, "state").length(), 32);
    // The device name falls back to "PC" when the computer's name is empty, so the site never gets
    // an empty one.
    EXPECT_EQ (parameter (*link, "device_name"), computerName().isNotEmpty() ? computerName() : juce::String ("PC"));
    EXPECT_EQ (parameter (*link, "platform"), "linux");
    EXPECT_EQ (parameter (*link, "velm_version"), "0.2.5");

    auto back = approve (*link);
    ASSERT_TRUE (back.startsWith (parameter (*link, "redirect_uri") + "?code=")) << back;
    // This is the step a browser takes when it follows the redirect: it asks the receiver for the
    // path and query the site sent back.
    expectPage (exchangeRaw (receiverPort (*link), browserGet (targetOf (back), receiverPort (*link))), signedIn);

    EXPECT_EQ (attempt.finish(), SignInResult::signedIn);
    EXPECT_EQ (attempt.errorText, "");
    EXPECT_TRUE (log.contains ("sign-in: done"));

    // The exchange carried the verifier behind the challenge, members in the site's order.
    auto requests = server.requests();
    // The server's log also holds the requests for the sign-in page, so the exchange is looked up
    // by its path.
    auto exchange = std::find_if (requests.begin(), requests.end(), [] (auto& r) { return r.path == api ("/token"); });
    ASSERT_NE (exchange, requests.end());
    auto body = juce::JSON::parse (juce::String (exchange->body));
    ASSERT_NE (body.getDynamicObject(), nullptr);

    juce::StringArray members;

    // The properties keep the order in which they were read, so the list shows the order in the
    // request body.
    for (auto& property : body.getDynamicObject()->getProperties())
        members.add (property.name.toString());

    EXPECT_EQ (members, juce::StringArray ({ "grant_type", "code", "code_verifier", "redirect_uri", "client_id" }));
    EXPECT_EQ (body["grant_type"].toString(), "authorization_code");
    EXPECT_EQ (body["code"].toString(),
               back.fromFirstOccurrenceOf ("code=", false, false).upToFirstOccurrenceOf ("&", false, false));
    EXPECT_EQ (body["code_verifier"].toString().length(), 64);
    // Hashing the verifier that was sent must give the challenge from the link. That ties the
    // exchange to the attempt that opened the browser.
    EXPECT_EQ (codeChallengeFor (body["code_verifier"].toString()), parameter (*link, "code_challenge"));
    EXPECT_EQ (body["redirect_uri"].toString(), parameter (*link, "redirect_uri"));
    EXPECT_EQ (body["client_id"].toString(), "orvo-velm");

    // The tokens are in the secret, and a new session starts signed in with them.
    auto tokens = session.snapshot();
    EXPECT_TRUE (session.isSignedIn());
    EXPECT_TRUE (juce::String (tokens.accessToken).startsWith ("access-"));

    auto secret = SecretStore::readSecret ("tokens");
    ASSERT_TRUE (secret.has_value());
    auto stored = juce::JSON::parse (secret->toString());
    EXPECT_EQ (stored["access"].toString(), tokens.accessToken);
    EXPECT_EQ (stored["refresh"].toString(), tokens.refreshToken);
    EXPECT_EQ ((juce::int64) stored["access_expires_at"], tokens.accessExpiresAt);

    AuthSession restarted;
    EXPECT_EQ (restarted.snapshot().accessToken, tokens.accessToken);
    EXPECT_EQ (restarted.snapshot().refreshToken, tokens.refreshToken);
    EXPECT_EQ (restarted.snapshot().accessExpiresAt, tokens.accessExpiresAt);

    // Shows that the stored token is good for a real call, beyond being equal to the one in
    // memory.
    auto me = restarted.get ("/me");
    EXPECT_EQ (me.status, 200);
    EXPECT_EQ (me.json["display_name"].toString(), "Demo User");
}

// One attempt meets everything a browser, or anything else on this computer, may send;
// only the good callback ends it.
TEST_F (BrowserSignInTest, ReceiverAnswersEveryRequestAndWaitsForTheGoodCallback)
{
    StandInOpener opener (home.folder());
    SignInAttempt attempt (session, quickTimings);

    auto link = opener.openedLink();
    ASSERT_TRUE (link.has_value());
    auto port = receiverPort (*link);
    auto state = parameter (*link, "state").toStdString();
    // Holds zero bytes in the middle. The length is therefore given below as the array size less
    // the closing zero, since reading it as a plain C string would stop after 4 bytes.
    const char binary[] = "\x16\x03\x01\x02\x00\x01\x00\x01\xfc\x03\x03\0\0\xff\r\n\r\n";

    struct Case
    {
        const char* what;
        std::string request;
        const Page* page;
    };

    // The state is judged before the rest, so a wrong or missing one gets "Not found" even when an
    // error is sent along. An unfinished request is judged by its first line: if that is whole and
    // has the right state it gets the callback's answer, if not it is "Not found". The row at the
    // size limit counts 5 characters for "GET /" and fills up the remainder, which makes exactly
    // the largest size allowed.
    const Case cases[] = {
        { "page icon", browserGet ("/favicon.ico", port), &notFound },
        { "POST", "POST /callback?state=" + state + "&code=x HTTP/1.1\r\nContent-Length: 0\r\n\r\n", &notFound },
        { "wrong state with an error", browserGet ("/callback?state=wrong&error=access_denied", port), &notFound },
        { "no state", browserGet ("/callback?code=x&error=access_denied", port), &notFound },
        { "markup in the path", browserGet ("/<script>alert(1)</script>?state=" + state, port), &notFound },
        { "neither code nor error", browserGet ("/callback?state=" + state, port), &wentWrong },
        { "binary", std::string (binary, sizeof (binary) - 1), &notFound },
        { "never finished", "GET /callback?state=" + state + " HTTP/1.1\r\nHost: 127", &wentWrong },
        { "cut short", "GET /callback?sta", &notFound },
        { "at the size limit", "GET /" + std::string (LoopbackReceiver::maxRequestBytes - 5, 'a'), &notFound },
        { "nothing at all", "", &notFound },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto answer = exchangeRaw (port, c.request);
        expectPage (answer, *c.page);
        // Nothing from the request may be echoed in the page, and the row with markup in its path
        // would show it.
        EXPECT_EQ (answer.find ("script"), std::string::npos);
    }

    // Senders that go away, or send far more than a request, do not stop the receiver.
    exchangeRaw (port, browserGet ("/callback?state=" + state, port), false);
    exchangeRaw (port, "GET /callback?state=" + state + " HTTP/1.1\r\nX: " + std::string (40000, 'x'), false);

    // The same attempt has taken 13 other requests by now, and it must still accept the good
    // callback.
    expectPage (callback (*link, "code=" + codeFor (*link) + "&state=" + state), signedIn);
    EXPECT_EQ (attempt.finish(), SignInResult::signedIn);
    EXPECT_TRUE (session.isSignedIn());
}

TEST_F (BrowserSignInTest, ErrorWithTheRightStateDeclines)
{
    StandInOpener opener (home.folder());
    SignInAttempt attempt (session, quickTimings);

    auto link = opener.openedLink();
    ASSERT_TRUE (link.has_value());
    auto state = parameter (*link, "state").toStdString();

    // The request has an error and a working code together. The error wins, so the code is never
    // exchanged and "/token" isn't asked.
    expectPage (callback (*link, "state=" + state + "&error=access_denied&code=" + codeFor (*link)), declined);
    EXPECT_EQ (attempt.finish(), SignInResult::declined);
    EXPECT_EQ (attempt.errorText, "");
    EXPECT_FALSE (session.isSignedIn());
    EXPECT_EQ (server.countRequests (api ("/token")), 0u);
    EXPECT_TRUE (log.contains ("sign-in: did not complete"));
}

TEST_F (BrowserSignInTest, CancelEndsTheWaitAndFreesThePort)
{
    StandInOpener opener (home.folder());
    // Uses the default timings, so it is the cancellation below that has to end the wait and not a
    // short deadline.
    SignInAttempt attempt (session, {});

    auto link = opener.openedLink();
    ASSERT_TRUE (link.has_value());

    session.cancelSignIn();
    EXPECT_EQ (attempt.finish(), SignInResult::cancelled);
    EXPECT_EQ (attempt.errorText, "");

    juce::StreamingSocket probe;
    // A refused connection shows that the receiver closed its port when the wait ended.
    EXPECT_FALSE (probe.connect ("127.0.0.1", receiverPort (*link), 1000));
}

TEST_F (BrowserSignInTest, NothingUsableBeforeTheDeadlineTimesOut)
{
    StandInOpener opener (home.folder());
    // The first value is 300 here against 60000 in the quick timings. No request is sent, so the
    // wait simply runs out.
    SignInAttempt attempt (session, { 300, 50, 100 });

    EXPECT_EQ (attempt.finish(), SignInResult::timedOut);
    EXPECT_EQ (attempt.errorText, "");
    EXPECT_FALSE (session.isSignedIn());
}

TEST_F (BrowserSignInTest, FailedExchangeFailsWithTheSitesSentence)
{
    // The preparation spoils the exchange after the link has been opened. A case may instead keep
    // the server as it is and send a code the site never issued.
    struct Case
    {
        const char* what;
        std::function<void()> prepare;
        bool realCode;
        juce::String errorText;
    };

    // The message shown comes from the connection fault or from the site's JSON answer. An HTML
    // body has no message to read and an answer of 200 without tokens gives none, so those two
    // leave the error text empty.
    const Case cases[] = {
        { "unreachable", [this] { server.stop(); }, true, "Orvo Velm could not reach 127.0.0.1." },
        { "refused", [] {}, false, "This sign-in could not be completed. Choose Sign in again." },
        { "refused without a message",
          [this] {
              server.apiRoute ("POST", "/token", [] (const httplib::Request&, httplib::Response& response) {
                  store::reply::json (response, 503, "<html>busy</html>");
              });
          },
          true, "" },
        { "answered without tokens",
          [this] {
              server.apiRoute ("POST", "/token", [] (const httplib::Request&, httplib::Response& response) {
                  store::reply::json (response, 200, "{\"expires_in\": 3600}");
              });
          },
          true, "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The first case stops the server, so each round starts it again, points the site settings
        // at its current origin and adds the routes anew.
        ASSERT_TRUE (server.start());
        ScopedSite site ({ juce::String (server.origin()), juce::String (server.caFile()), {}, {} });
        store::addAuthRoutes (server, server.origin());
        // A folder for each case keeps the link of this attempt apart from those of earlier
        // rounds.
        StandInOpener opener (home.folder().getChildFile (c.what));
        SignInAttempt attempt (session, quickTimings);

        auto link = opener.openedLink();
        ASSERT_TRUE (link.has_value());
        auto code = c.realCode ? codeFor (*link) : std::string ("not-a-code");
        // Comes after the link and the code are there and before the callback, because the
        // callback is what sets off the exchange.
        c.prepare();

        // The page says "signed in" even though the exchange is about to fail, as the browser is
        // answered on the strength of the callback alone. The failure shows in the attempt's
        // result and error text.
        expectPage (callback (*link, "code=" + code + "&state=" + parameter (*link, "state").toStdString()), signedIn);
        EXPECT_EQ (attempt.finish(), SignInResult::failed);
        EXPECT_EQ (attempt.errorText, c.errorText);
        EXPECT_FALSE (session.isSignedIn());
        EXPECT_FALSE (SecretStore::readSecret ("tokens").has_value());
        // The log line ends after "did not complete" when there is no sentence to add, with no
        // colon left hanging.
        EXPECT_TRUE (log.contains (c.errorText.isEmpty() ? juce::String ("sign-in: did not complete")
                                                         : "sign-in: did not complete: " + c.errorText));
    }
}
} // namespace velm::test
