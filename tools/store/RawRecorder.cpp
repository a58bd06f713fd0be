/*
 * Records HTTP requests byte for byte over TLS. start() prepares the keys, context and listener,
 * then runs serve() on its own thread, which hands connections to answer() one after another. The
 * mutex guards the recorded requests and the reply, so both can be used from other threads while
 * it serves.
 */
#include "tools/store/RawRecorder.h"

#include "tools/store/KeyFiles.h"

#include <openssl/ssl.h>
#include <velm/BuildSettings.h>

namespace velm::store
{
namespace
{
constexpr int readTimeoutMs = 10000;

// The name is matched without regard to case. Without the header the length is 0, so the request
// ends at its blank line.
size_t contentLengthOf (const std::string& head)
{
    for (auto& line : juce::StringArray::fromLines (juce::String (head)))
        if (line.upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase ("Content-Length"))
            return (size_t) line.fromFirstOccurrenceOf (":", false, false).trim().getLargeIntValue();

    return 0;
}
} // namespace

RawRecorder::RawRecorder (const std::string& home)
    : homeFolder (home.empty() ? std::string (build::storeHome) : home)
{
}

RawRecorder::~RawRecorder()
{
    stop();
}

bool RawRecorder::start()
{
    if (context != nullptr)
        return true;

    if (! ensureKeys (homeFolder))
        return false;

    context = SSL_CTX_new (TLS_server_method());

    // Port 0 lets the system pick a free one, so origin() is only useful after a successful start.
    // Any failure goes through stop(), which frees the context and lets a later start() try again.
    if (context == nullptr
        || SSL_CTX_use_certificate_chain_file (context, (homeFolder + "/server.pem").c_str()) != 1
        || SSL_CTX_use_PrivateKey_file (context, (homeFolder + "/server.key").c_str(), SSL_FILETYPE_PEM) != 1
        || ! listener.createListener (0, "127.0.0.1"))
    {
        stop();
        return false;
    }

    boundPort = listener.getBoundPort();
    stopping = false;
    serving = std::thread ([this] { serve(); });
    return true;
}

void RawRecorder::stop()
{
    // The order matters: the flag and the closed listener end the serving thread, and only after
    // the join is the context freed, since answer() uses it.
    stopping = true;
    listener.close();

    if (serving.joinable())
        serving.join();

    if (context != nullptr)
        SSL_CTX_free (context);

    context = nullptr;
}

std::string RawRecorder::origin() const
{
    return "https://127.0.0.1:" + std::to_string (boundPort);
}

void RawRecorder::replyWith (std::string bytes)
{
    std::lock_guard<std::mutex> guard (lock);
    reply = std::move (bytes);
}

std::vector<RawRequest> RawRecorder::requests() const
{
    std::lock_guard<std::mutex> guard (lock);
    return recorded;
}

void RawRecorder::serve()
{
    while (! stopping)
    {
        std::unique_ptr<juce::StreamingSocket> connection (listener.waitForNextConnection());

        if (connection == nullptr)
            return;

        // A connection that arrives during the stop is dropped unanswered.
        if (! stopping)
            answer (*connection);
    }
}

void RawRecorder::answer (juce::StreamingSocket& connection)
{
    auto* ssl = SSL_new (context);

    if (ssl == nullptr)
        return;

    SSL_set_fd (ssl, connection.getRawSocketHandle());

    if (connection.waitUntilReady (true, readTimeoutMs) == 1 && SSL_accept (ssl) == 1)
    {
        std::string received;
        auto headEnd = std::string::npos;
        auto wanted = std::string::npos;
        char buffer[4096];

        while (wanted == std::string::npos || received.size() < wanted)
        {
            // Bytes OpenSSL has already decrypted no longer show on the socket, so waiting there
            // for them could run into the timeout.
            if (SSL_pending (ssl) == 0 && connection.waitUntilReady (true, readTimeoutMs) != 1)
                break;

            auto count = SSL_read (ssl, buffer, (int) sizeof (buffer));

            if (count <= 0)
                break;

            received.append (buffer, (size_t) count);

            // With the blank line found at 50 and a Content-Length of 10, `wanted` is 50 + 4 + 10
            // = 64.
            if (headEnd == std::string::npos && (headEnd = received.find ("\r\n\r\n")) != std::string::npos)
                wanted = headEnd + 4 + contentLengthOf (received.substr (0, headEnd + 2));
        }

        if (wanted != std::string::npos && received.size() >= wanted)
        {
            std::string answerBytes;

            {
                // The request is stored before the reply goes out, so a client that has its answer
                // will find it in requests(). Writing happens outside the lock, so a slow client
                // blocks nobody else.
                std::lock_guard<std::mutex> guard (lock);
                recorded.push_back ({ received.substr (0, headEnd + 2), received.substr (headEnd + 4, wanted - headEnd - 4) });
                answerBytes = reply;
            }

            SSL_write (ssl, answerBytes.data(), (int) answerBytes.size());
        }

        SSL_shutdown (ssl);
    }

    SSL_free (ssl);
}
} // namespace velm::store
