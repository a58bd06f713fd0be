/*
 * Exercises the streaming HTTP client and httpFetch against a local test server. A stream is
 * opened first, which yields status and headers, and then read piece by piece: a positive count is
 * data, 0 is a complete end and -1 a failure with an error text. Bodies come both with an
 * announced length and in chunks, and the servers also stall, break off, redirect or exceed a
 * limit. The server's request log shows what really went out, including that a refused request
 * sent nothing.
 */
#include "core/StoreFixture.h"
#include "net/HttpStream.h"
#include "tools/store/Replies.h"

#include <condition_variable>
#include <mutex>

namespace velm::test
{
namespace
{
// Repeats a to z, so a byte's value follows from its position: offset 1000 holds 'm', as 1000 % 26
// is 12. Lost or swapped pieces then usually break the sequence, which a body of equal bytes would
// hide.
std::string pattern (size_t size)
{
    std::string text (size, ' ');

    for (size_t i = 0; i < size; ++i)
        text[i] = (char) ('a' + i % 26);

    return text;
}
} // namespace

class HttpStreamTest : public StoreFixture
{
protected:
    HttpRequest get (const std::string& path) const
    {
        HttpRequest request;
        request.url = juce::String (server.origin() + path);
        return request;
    }

    /** Serves `body` at "/announced" with its length, and at "/chunked" in chunks of `chunk`. */
    void serveTwice (const std::string& body, size_t chunk)
    {
        // The handlers keep copies of the body, because they run after this method has returned.
        server.route ("GET", "/announced", [body] (const httplib::Request&, httplib::Response& response) {
            response.set_content (body, "application/octet-stream");
        });
        server.route ("GET", "/chunked", [body, chunk] (const httplib::Request&, httplib::Response& response) {
            response.set_chunked_content_provider ("application/octet-stream",
                                                   [body, chunk] (size_t offset, httplib::DataSink& sink) {
                                                       // The offset is the number of bytes sent so far. A
                                                       // body of 600000 in chunks of 40000 takes 15 writes,
                                                       // and a sixteenth call ends it through done(). The
                                                       // last write is cut to what remains: 200000 in
                                                       // chunks of 16384 ends with 3392 bytes.
                                                       if (offset >= body.size())
                                                           sink.done();
                                                       else
                                                           sink.write (body.data() + offset,
                                                                       std::min (chunk, body.size() - offset));
                                                       return true;
                                                   });
        });
    }
};

TEST_F (HttpStreamTest, StatusAndHeadersComeBeforeTheBodyIsPulledInPieces)
{
    const auto file = pattern (300000);
    server.route ("GET", "/file", [file] (const httplib::Request&, httplib::Response& response) {
        response.set_content (file, "application/octet-stream"); // the server answers the Range itself
    });

    auto request = get ("/file");
    request.headers.add ("Range: bytes=1000-");
    HttpStream stream (request);

    ASSERT_TRUE (stream.open());
    EXPECT_EQ (stream.getStatusCode(), 206);
    EXPECT_EQ (stream.getResponseHeaders()["content-range"], "bytes 1000-299999/300000");
    // The length is that of the part sent, 300000 - 1000, not of the whole file.
    EXPECT_EQ (stream.getContentLength(), 299000);

    std::string received;
    std::vector<char> piece (65536);
    int count = 0;

    while ((count = stream.read (piece.data(), (int) piece.size())) > 0)
    {
        EXPECT_LE (count, (int) piece.size());
        received.append (piece.data(), (size_t) count);
    }

    // The loop stops on 0 and on -1 alike, so only this check tells a complete body from a broken
    // one.
    EXPECT_EQ (count, 0);
    EXPECT_EQ (received, file.substr (1000));
    EXPECT_EQ (server.requests().back().headers.find ("Range")->second, "bytes=1000-");
}

// The body's pieces arrive straight in the reader's memory, or wait when they do not fit:
// whatever the reader asks for at a time, it gets every byte once, in order.
TEST_F (HttpStreamTest, EveryReadSizeGetsTheWholeBodyInOrder)
{
    const auto body = pattern (600000);
    serveTwice (body, 40000);

    for (auto* path : { "/announced", "/chunked" })
    {
        // The sizes lie on both sides of the 40000-byte chunks. Reads of 1 force nearly everything
        // to wait in the stream, while 262144 has room for several chunks at once.
        for (int size : { 1, 1000, 16384, 100000, 262144 })
        {
            SCOPED_TRACE (juce::String (path) + ", reads of " + juce::String (size));
            HttpStream stream (get (path));
            ASSERT_TRUE (stream.open());

            std::string received;
            std::vector<char> piece ((size_t) size);
            int count = 0;

            while ((count = stream.read (piece.data(), size)) > 0)
            {
                ASSERT_LE (count, size);
                received.append (piece.data(), (size_t) count);
            }

            EXPECT_EQ (count, 0);
            // Compared through EXPECT_TRUE so that a failure prints the number of bytes and not
            // two texts of 600000 letters.
            EXPECT_TRUE (received == body) << received.size() << " bytes";
        }
    }
}

// The time-out is the site's silence while a read waits: a reader that took longer than it
// between two reads has not seen the site stall.
TEST_F (HttpStreamTest, SlowReaderIsNotAStalledSite)
{
    const auto body = pattern (300000);
    std::mutex lock;
    std::condition_variable changed;
    bool released = false;

    // The first 1000 bytes at once, the rest once released.
    auto provide = [&] (size_t offset, httplib::DataSink& sink) {
        if (offset >= body.size())
        {
            sink.done();
            return true;
        }

        if (offset > 0)
        {
            std::unique_lock<std::mutex> guard (lock);
            // The predicate covers a release that happens before the wait begins. The limit of 20
            // seconds keeps the server's thread from waiting forever if the release never comes.
            changed.wait_for (guard, std::chrono::seconds (20), [&] { return released; });
        }

        // The first call sends 1000 bytes, the second all the other 299000.
        return sink.write (body.data() + offset, offset == 0 ? 1000 : body.size() - offset);
    };
    server.route ("GET", "/file", [&] (const httplib::Request&, httplib::Response& response) {
        response.set_chunked_content_provider ("application/octet-stream", provide);
    });

    auto request = get ("/file");
    // Half of the pause taken below, so a clock that kept running between two reads would have
    // expired.
    request.timeoutMs = 500;
    HttpStream stream (request);
    ASSERT_TRUE (stream.open());

    std::vector<char> piece (1000);
    // Takes exactly what the server has sent, so nothing is left over and the next read really has
    // to wait for new data.
    ASSERT_EQ (stream.read (piece.data(), 1000), 1000);

    // The reader is busy elsewhere for longer than the time-out; the rest comes only afterwards.
    juce::Thread::sleep (1000);

    {
        // The flag changes under the lock. Otherwise the change could fall between the waiter's
        // test of the flag and its going to sleep, and the notification would be missed.
        std::lock_guard<std::mutex> guard (lock);
        released = true;
    }

    changed.notify_all();

    // Starts with the 1000 bytes already read above.
    size_t total = 1000;
    int count = 0;

    while ((count = stream.read (piece.data(), (int) piece.size())) > 0)
        total += (size_t) count;

    EXPECT_EQ (count, 0) << stream.getError();
    EXPECT_EQ (total, body.size());
}

TEST_F (HttpStreamTest, BodyAboveTheLimitFailsTheExchange)
{
    const auto body = pattern (200000);
    serveTwice (body, 16384);

    // With an announced length the excess is known from the headers; in the chunked case it shows
    // only by counting the bytes as they arrive. Both have to end with the same error.
    for (auto* path : { "/announced", "/chunked" })
    {
        SCOPED_TRACE (path);
        auto request = get (path);
        request.maxBodyBytes = 100000;

        auto response = httpFetch (request);

        EXPECT_FALSE (response.complete);
        // The limit bounds what is kept, and how much arrived before the failure is left open.
        EXPECT_LE (response.body.getSize(), (size_t) 100000);
        EXPECT_TRUE (response.error.contains ("larger than 100000 bytes")) << response.error;
    }
}

TEST_F (HttpStreamTest, ConnectionClosedEarlyEndsTheBodyWithAFailure)
{
    server.route ("GET", "/file", [] (const httplib::Request&, httplib::Response& response) {
        // 50000 bytes are prepared, but the connection ends after 20000.
        velm::store::reply::cutAfter (response, 200, pattern (50000), 20000, "application/octet-stream");
    });

    HttpStream stream (get ("/file"));
    ASSERT_TRUE (stream.open());
    EXPECT_EQ (stream.getStatusCode(), 200);

    std::vector<char> piece (8192);
    size_t total = 0;
    int count = 0;

    while ((count = stream.read (piece.data(), (int) piece.size())) > 0)
        total += (size_t) count;

    // The bytes that did arrive are handed out first and the failure follows, so a caller must
    // look at the final count before it trusts the total.
    EXPECT_EQ (count, -1);
    EXPECT_EQ (total, (size_t) 20000);
    EXPECT_FALSE (stream.getError().isEmpty());
}

TEST_F (HttpStreamTest, RedirectsAreFollowedOnlyWhenAllowedAndOnlyToHttps)
{
    auto origin = server.origin();
    server.route ("GET", "/to-https", [origin] (const httplib::Request&, httplib::Response& response) {
        response.set_redirect (origin + "/target", 302);
    });
    server.route ("GET", "/to-http", [this] (const httplib::Request&, httplib::Response& response) {
        // Same server and port, but with the plain scheme, so the scheme alone decides the
        // refusal.
        response.set_redirect ("http://127.0.0.1:" + std::to_string (server.port()) + "/target", 302);
    });
    server.route ("GET", "/target", [] (const httplib::Request&, httplib::Response& response) {
        velm::store::reply::json (response, 200, R"({"arrived": true})");
    });

    // The fields complete and status are the expected result. With no redirects allowed, the 302
    // itself is a complete answer; a redirect to plain http fails the exchange and leaves status
    // 0.
    struct Case
    {
        const char* path;
        int maxRedirects;
        bool complete;
        int status;
    };

    const Case cases[] = {
        { "/to-https", 2, true, 200 },
        { "/to-https", 0, true, 302 },
        { "/to-http", 2, false, 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.path) + " " + juce::String (c.maxRedirects));
        // Emptied per case, so that a visit to the target in the first case is not counted in the
        // later ones.
        server.clearLog();
        auto request = get (c.path);
        request.maxRedirects = c.maxRedirects;

        auto response = httpFetch (request);

        EXPECT_EQ (response.complete, c.complete);
        EXPECT_EQ (response.status, c.status);
        // Status 200 can come only from the target here, so it must have been asked once in that
        // case and not at all in the others.
        EXPECT_EQ (server.countRequests ("/target"), c.status == 200 ? 1u : 0u);
    }
}

TEST_F (HttpStreamTest, StalledAnswerEndsAtTheTimeOut)
{
    server.route ("GET", "/stall", [this] (const httplib::Request&, httplib::Response& response) {
        // Sends 100 of 5000 bytes and then keeps silent with the connection open, which only the
        // time-out can end.
        server.stallAfter (response, 200, pattern (5000), 100);
    });

    auto request = get ("/stall");
    request.timeoutMs = 1000;

    auto response = httpFetch (request);

    EXPECT_FALSE (response.complete);
    EXPECT_EQ (response.status, 200);
    // What came before the silence stays in the response, so a partial body has to be told apart
    // by complete and not by its size or status.
    EXPECT_EQ (response.body.getSize(), (size_t) 100);
    EXPECT_EQ (response.error, "Nothing arrived for 1000 ms.");
}

TEST_F (HttpStreamTest, MethodAndBodyGoOutAsGiven)
{
    server.route ("PUT", "/thing", [] (const httplib::Request&, httplib::Response& response) {
        velm::store::reply::json (response, 200, "{}");
    });

    auto request = get ("/thing");
    request.method = "PUT";
    const std::string bytes = "raw \x01 bytes";
    // Built from pointer and size, so the control byte in the middle goes out like the others.
    request.body = juce::MemoryBlock (bytes.data(), bytes.size());

    EXPECT_TRUE (httpFetch (request).complete);

    auto log = server.requests();
    ASSERT_EQ (log.size(), 1u);
    auto& received = log.back();
    EXPECT_EQ (received.method, "PUT");
    EXPECT_EQ (received.body, bytes);
    // The request named neither header, so the client must not add one of its own.
    EXPECT_EQ (received.headers.count ("Content-Type"), 0u);
    EXPECT_EQ (received.headers.count ("Expect"), 0u);
}

TEST_F (HttpStreamTest, HeaderLineWithALineBreakIsNotSent)
{
    auto request = get ("/thing");
    // Sent as it stands, the line break would end the token's header and turn the rest into a
    // second header, X-Injected.
    request.headers.add ("X-Orvo-Velm-Token: abc\r\nX-Injected: yes");

    HttpStream stream (request);

    EXPECT_FALSE (stream.open());
    // The refusal has to come before anything is sent, so the server's log stays empty.
    EXPECT_TRUE (server.requests().empty());
}
} // namespace velm::test
