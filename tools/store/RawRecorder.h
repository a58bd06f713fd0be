#pragma once

#include <juce_core/juce_core.h>
#include <openssl/types.h>

#include <atomic>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace velm::store
{
/** One request exactly as it came over the wire. */
struct RawRequest
{
    std::string head;  ///< the request line and every header line, each ending in CR LF, in order
    std::string body;
};

/** A bare TLS listener on 127.0.0.1 with the store's certificate that keeps each request's
    bytes as they arrived, for checks a parsed request cannot show (the order of header
    lines). It takes one connection at a time, answers every request 200 with "{}" and
    closes the connection.
*/
class RawRecorder final
{
public:
    /** `home` holds the store's key files; empty: the build's store folder. */
    explicit RawRecorder (const std::string& home = {});
    ~RawRecorder();

    bool start();
    void stop();

    /** "https://127.0.0.1:" + port. */
    std::string origin() const;

    std::vector<RawRequest> requests() const;

    /** Answers every later request with exactly these bytes instead of the 200 with "{}". */
    void replyWith (std::string bytes);

private:
    void serve();
    void answer (juce::StreamingSocket& connection);

    std::string homeFolder;
    SSL_CTX* context = nullptr;
    juce::StreamingSocket listener;
    int boundPort = 0;
    std::thread serving;
    std::atomic<bool> stopping { false };

    mutable std::mutex lock;
    std::vector<RawRequest> recorded;
    std::string reply { "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: 2\r\nConnection: close\r\n\r\n{}" };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RawRecorder)
};
} // namespace velm::store
