/*
 * Drives apiRequest against servers on the local machine and checks both what goes out on the wire
 * and what comes back as status, json, code and message. The first test records the raw request;
 * the later ones register answers on the fixture's server before they call, then read its request
 * log to see whether it was reached. Tests that need another origin or certificate authority
 * override the site values first, because apiRequest takes no address of its own. Status 0 stands
 * for a call that gave no usable answer, while a complete HTTP answer keeps its status even when
 * its body cannot be parsed.
 */
#include "core/StoreFixture.h"
#include "net/ApiClient.h"
#include "support/TempHome.h"
#include "tools/store/KeyFiles.h"
#include "tools/store/RawRecorder.h"
#include "tools/store/Replies.h"

#include <atomic>
#include <functional>
#include <thread>

namespace velm::test
{
namespace
{
// Members keep the order of the list, since a DynamicObject stores its properties in insertion
// order. The wire test compares the body as text, so this order is part of what it checks.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* result = new juce::DynamicObject();

    for (auto& [name, value] : members)
        result->setProperty (name, value);

    // The object is reference counted and the var takes hold of it here, so no delete is needed.
    return juce::var (result);
}

/** The header lines of a raw request head, without the lines the transport owns. */
juce::StringArray headerLines (const std::string& head)
{
    // Both characters count as separators, so every CR LF pair also yields an empty token between
    // them, and the blank line that ends the head yields more. They have to go before the first
    // entry can be taken for the request line.
    auto lines = juce::StringArray::fromTokens (juce::String (head), "\r\n", "");
    lines.removeEmptyStrings();
    // Drops the request line, which the caller compares separately.
    lines.remove (0);

    juce::StringArray result;

    for (auto& line : lines)
        if (! line.startsWithIgnoreCase ("Host:") && ! line.startsWithIgnoreCase ("Content-Length:"))
            result.add (line);

    return result;
}

// Answers GET on a path below the API base with fixed text. The handler runs later on behalf of
// the server, so it holds its own copies of status and text instead of references to the
// arguments.
void answerJson (velm::store::Store& server, const std::string& path, int status, const std::string& text)
{
    server.apiRoute ("GET", path, [status, text] (const httplib::Request&, httplib::Response& response) {
        velm::store::reply::json (response, status, text);
    });
}
} // namespace

TEST (ApiRequestWire, HeaderLinesAndBodyGoOutExactlyInOrder)
{
    velm::store::RawRecorder recorder;
    ASSERT_TRUE (recorder.start());
    ScopedSite site ({ juce::String (recorder.origin()), {}, {}, {} });

    // An empty body option expects no Content-Type line and no bytes after the head; an empty
    // token expects no token line at all.
    struct Case
    {
        const char* method;
        const char* path;
        std::optional<juce::var> body;
        const char* token;
        const char* requestLine;
        juce::StringArray lines;
        const char* bodyOnTheWire;
    };

    // Both expected heads start with these three lines in this order. Version and platform are
    // written out here, so a new version number must be entered here as well.
    const juce::String accept ("Accept: application/json"), version ("X-Orvo-Velm-Version: 0.2.5"),
        agent ("User-Agent: Orvo-Velm/0.2.5 (Linux)");

    // In the POST case the note holds a real line feed, while the raw string expects a backslash
    // and an n: the line feed has to be escaped in the body. The blanks after colons and commas
    // are part of the comparison too.
    const Case cases[] = {
        { "GET", "/ping", std::nullopt, "", "GET /wp-json/orvo/v1/velm/ping HTTP/1.1", { accept, version, agent }, "" },
        { "POST", "/events",
          object ({ { "item", "velm-verb" }, { "note", "two\nlines" }, { "count", 3 } }),
          "tok-123", "POST /wp-json/orvo/v1/velm/events HTTP/1.1",
          { accept, version, agent, "X-Orvo-Velm-Token: tok-123", "Content-Type: application/json" },
          R"({"item": "velm-verb", "note": "two\nlines", "count": 3})" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.method);
        // One recorder serves both cases and keeps what it has received, so the test looks at the
        // growth: 0 to 1 for the GET, then 1 to 2 for the POST.
        auto before = recorder.requests().size();
        auto result = apiRequest (c.method, c.path, c.body, c.token);

        EXPECT_EQ (result.status, 200);
        auto received = recorder.requests();
        // This has to be a fatal check, as back() on an empty list is undefined.
        ASSERT_EQ (received.size(), before + 1);

        auto& request = received.back();
        EXPECT_EQ (juce::String (request.head).upToFirstOccurrenceOf ("\r\n", false, false), c.requestLine);
        EXPECT_EQ (headerLines (request.head), c.lines);
        EXPECT_EQ (request.body, c.bodyOnTheWire);
    }
}

// Adds nothing to the fixture and just gives these tests their own suite name.
class ApiRequestTest : public StoreFixture
{
};

// The same error body is sent with each status. The parsed json must show its members every time,
// but code and message are filled from it for 404 and 503 and stay empty for 200.
TEST_F (ApiRequestTest, ErrorMembersAreReadOnlyOutsideSuccess)
{
    for (auto status : { 404, 200, 503 })
    {
        SCOPED_TRACE (status);
        server.apiRoute ("GET", "/thing", [status] (const httplib::Request&, httplib::Response& response) {
            velm::store::reply::error (response, status, "orvo_velm_not_ready", "Try again in a minute.");
        });

        auto result = apiRequest ("GET", "/thing");
        auto outside = status != 200;

        EXPECT_EQ (result.status, status);
        EXPECT_EQ (result.json["code"].toString(), "orvo_velm_not_ready");
        EXPECT_EQ (result.code, outside ? "orvo_velm_not_ready" : "");
        EXPECT_EQ (result.message, outside ? "Try again in a minute." : "");
    }
}

TEST_F (ApiRequestTest, RedirectIsReturnedNotFollowed)
{
    // The target is a route that works, so a client that followed the redirect would show up
    // twice: as status 200 instead of 302 and as one request for /ping.
    auto target = server.origin() + api ("/ping");
    server.apiRoute ("GET", "/moved", [target] (const httplib::Request&, httplib::Response& response) {
        response.set_redirect (target, 302);
    });
    answerJson (server, "/ping", 200, R"({"ok": true})");

    auto result = apiRequest ("GET", "/moved");

    EXPECT_EQ (result.status, 302);
    EXPECT_EQ (server.countRequests (api ("/moved")), 1u);
    EXPECT_EQ (server.countRequests (api ("/ping")), 0u);
}

TEST_F (ApiRequestTest, PlainHttpOriginIsRefusedWithoutConnecting)
{
    // Port 0 lets the system pick a free port. Nobody accepts on this socket, but the kernel
    // completes a connection into the backlog and marks the socket readable, so even an attempt
    // that was dropped at once would be seen.
    juce::StreamingSocket listener;
    ASSERT_TRUE (listener.createListener (0, "127.0.0.1"));
    site::overrideForTesting ({ "http://127.0.0.1:" + juce::String (listener.getBoundPort()), {}, {}, {} });

    auto result = apiRequest ("GET", "/ping");

    EXPECT_EQ (result.status, 0);
    EXPECT_TRUE (result.json.isVoid());
    // A timeout of 0 polls without waiting; the result is 0 when no connection is pending and 1
    // when there is one.
    EXPECT_EQ (listener.waitUntilReady (true, 0), 0) << "a connection was made";
}

// The server keeps its own certificate while the client is told to trust the authority from a
// second, freshly made key folder. The handshake must fail before any HTTP is sent, which is why
// the request log stays empty although /ping has a good answer.
TEST_F (ApiRequestTest, CertificateOfAnotherCaGivesNoAnswer)
{
    TempHome home;
    auto otherKeys = home.folder().getChildFile ("other-store").getFullPathName().toStdString();
    ASSERT_TRUE (velm::store::ensureKeys (otherKeys));
    answerJson (server, "/ping", 200, R"({"ok": true})");
    site::overrideForTesting ({ juce::String (server.origin()), juce::String (otherKeys + "/ca.pem"), {}, {} });

    auto result = apiRequest ("GET", "/ping");

    EXPECT_EQ (result.status, 0);
    EXPECT_TRUE (server.requests().empty());
}

TEST_F (ApiRequestTest, RefusedConnectionGivesNoAnswer)
{
    // The site override still points at the port that was just closed, so the call runs into a
    // refused connection.
    server.stop();

    auto result = apiRequest ("GET", "/ping");

    EXPECT_EQ (result.status, 0);
    EXPECT_TRUE (result.json.isVoid());
}

TEST_F (ApiRequestTest, FaultyAnswersGiveTheDocumentedResult)
{
    using Install = std::function<void (velm::store::Store&)>;

    struct Case
    {
        const char* name;
        Install install;
        int status;
        bool jsonIsVoid;
    };

    // Announces a body one byte above the limit and produces it in pieces. The provider is asked
    // again with the length still to send, so no block larger than 64 KiB is built here, and a
    // failed write, as when the client hangs up, ends it.
    auto announcedHuge = [] (velm::store::Store& store) {
        store.apiRoute ("GET", "/thing", [] (const httplib::Request&, httplib::Response& response) {
            response.set_content_provider ((size_t) maxApiBodyBytes + 1, "application/json",
                                           [] (size_t, size_t length, httplib::DataSink& sink) {
                                               std::string zeros (std::min<size_t> (length, 65536), '0');
                                               return sink.write (zeros.data(), zeros.size());
                                           });
        });
    };

    // Makes an Install for a plain text answer. It runs later, in the loop below, so status and
    // text are captured by value.
    auto json = [] (int status, std::string text) {
        return [status, text] (velm::store::Store& store) { answerJson (store, "/thing", status, text); };
    };

    // A cut or oversized body loses its status and gives 0, even though the handler passed 200 for
    // the cut one. A complete body that is no JSON keeps its status and only leaves json void. The
    // 100000 open brackets could not parse anyway; they check that deep nesting ends in a result
    // and does not exhaust the stack, while 200 closed levels must still parse.
    const Case cases[] = {
        { "closes early",
          [] (velm::store::Store& store) {
              store.apiRoute ("GET", "/thing", [] (const httplib::Request&, httplib::Response& response) {
                  velm::store::reply::cutAfter (response, 200, R"({"ok": true, "padding": "................"})", 10);
              });
          },
          0, true },
        { "body above the limit", announcedHuge, 0, true },
        { "not JSON", json (200, "<html>Hello</html>"), 200, true },
        { "error that is not JSON", json (500, "Internal Server Error"), 500, true },
        { "empty", json (204, ""), 204, true },
        { "nested far too deep", json (200, std::string (100000, '[')), 200, true },
        { "nested deep but fine", json (200, std::string (200, '[') + std::string (200, ']')), 200, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Each case registers the same path again and relies on the newest handler being the one
        // that answers.
        c.install (server);

        auto result = apiRequest ("GET", "/thing");

        EXPECT_EQ (result.status, c.status);
        EXPECT_EQ (result.json.isVoid(), c.jsonIsVoid);
        // Holds for the 500 as well: without parsed members there is nothing to fill code and
        // message from.
        EXPECT_TRUE (result.code.isEmpty());
        EXPECT_TRUE (result.message.isEmpty());
    }
}

// A byte every little while never trips the stall rule; only the call's deadline ends it.
TEST_F (ApiRequestTest, TricklingAnswerEndsAtTheDeadlineWithNoAnswer)
{
    std::atomic<bool> stop { false };
    server.apiRoute ("GET", "/ping", [&stop] (const httplib::Request&, httplib::Response& response) {
        response.status = 200;
        response.set_chunked_content_provider ("application/json", [&stop] (size_t offset, httplib::DataSink& sink) {
            // Returning false breaks the response off, so the provider ends at its next turn once
            // the call is over.
            if (stop)
                return false;

            // Bounds the test: 300 bytes at 50 ms each take about 15 seconds. A client that
            // ignored its deadline would then get a finished answer with status 200 and fail the
            // check instead of hanging.
            if (offset >= 300)
            {
                sink.done();
                return true;
            }

            std::this_thread::sleep_for (std::chrono::milliseconds (50)); // the site's own pace
            // The offset counts the bytes already sent, so the brace goes out once and blanks
            // follow. The object stays unclosed and the body can at no point pass for complete
            // JSON.
            return sink.write (offset == 0 ? "{" : " ", 1);
        });
    });

    // The last argument is the deadline in milliseconds. At one byte per 50 ms only about 20 of
    // the 300 bytes have gone out by then.
    auto result = apiRequest ("GET", "/ping", std::nullopt, {}, tokenHeaderName, 1000);
    stop = true;

    EXPECT_EQ (result.status, 0);
    EXPECT_TRUE (result.json.isVoid());
}

// Sanitizer builds make every TLS handshake many times slower, and the local store's accept
// queue is short; fewer threads and calls there still overlap.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int parallelThreads = 4, parallelCallsEach = 3;
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// Clang announces its sanitizers through __has_feature. The query sits in an inner condition
// because a preprocessor that lacks it could not parse the call, even behind a defined() check on
// the same line.
constexpr int parallelThreads = 4, parallelCallsEach = 3;
 #else
constexpr int parallelThreads = 8, parallelCallsEach = 10;
 #endif
#else
// 8 threads with 10 calls each make 80 requests, against 4 times 3, or 12, in sanitizer builds.
constexpr int parallelThreads = 8, parallelCallsEach = 10;
#endif

TEST_F (ApiRequestTest, ParallelCallsFromSeveralThreads)
{
    answerJson (server, "/ping", 200, R"({"ok": true})");
    constexpr int threadCount = parallelThreads, callsEach = parallelCallsEach;
    std::atomic<int> answered { 0 };
    std::vector<std::thread> threads;

    for (int t = 0; t < threadCount; ++t)
    {
        // The two limits are constexpr, so the lambda can use them without capturing them; the
        // counter is shared by reference and therefore atomic.
        threads.emplace_back ([&answered] {
            for (int i = 0; i < callsEach; ++i)
            {
                auto result = apiRequest ("GET", "/ping");

                if (result.status == 200 && (bool) result.json["ok"])
                    ++answered;
            }
        });
    }

    // Joining comes before the checks so that the count is final, and before the counter that the
    // threads refer to goes out of scope.
    for (auto& thread : threads)
        thread.join();

    EXPECT_EQ (answered.load(), threadCount * callsEach);
    // Together with the count of good answers this rules out hidden retries: the server must have
    // seen exactly as many requests as there were calls.
    EXPECT_EQ (server.countRequests (api ("/ping")), (size_t) (threadCount * callsEach));
}

TEST_F (ApiRequestTest, FailureSentencesNameTheSiteHost)
{
    // The host is given in mixed case and with a port; the sentences must show it in lower case
    // and without :8443. No request is needed for this.
    site::overrideForTesting ({ "https://Shop.Orvonic.Example:8443", {}, {}, {} });

    EXPECT_EQ (couldNotReachSite(), "Orvo Velm could not reach shop.orvonic.example.");
    EXPECT_EQ (noConnectionToSite(), "No connection to shop.orvonic.example.");
}
} // namespace velm::test
