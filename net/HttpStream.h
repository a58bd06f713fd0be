#pragma once

#include <juce_core/juce_core.h>

#include <limits>
#include <memory>
#include <optional>

namespace velm
{
/** What one HTTP exchange sends, and the rules it runs under. Every rule belongs to the
    request alone: nothing is shared between requests.
*/
struct HttpRequest
{
    juce::String method { "GET" };

    /** An "https://" address; any other scheme fails without network access. */
    juce::String url;

    /** Header lines "Name: value", sent in this order after the transport's own lines
        (the request line, "Host" and, with a body, "Content-Length"). A line holding
        CR or LF fails the request without sending it.
    */
    juce::StringArray headers;

    /** Sent with the given method when present. */
    std::optional<juce::MemoryBlock> body;

    /** The longest wait for the connection, and for each further byte of the answer. */
    int timeoutMs = 30000;

    /** The longest the whole exchange may take, however steadily bytes arrive; 0 for no
        limit (transfers of installers, which only the stall rule above ends).
    */
    int deadlineMs = 0;

    /** Redirects followed, https only; with 0 a 3xx answer is the answer. */
    int maxRedirects = 0;

    /** A body longer than this fails the exchange. */
    juce::int64 maxBodyBytes = std::numeric_limits<juce::int64>::max();
};

/** One exchange over TLS, trusting the system's CA store plus the build's extra CA file
    (`site::extraCaFile`). The body is pulled in pieces, so a caller can stop between
    reads, and the status and headers are known before the first read.

    Use it on one thread at a time; separate streams run on separate threads freely.
*/
class HttpStream final
{
public:
    explicit HttpStream (HttpRequest request);
    ~HttpStream();

    /** Connects, sends the request and waits for the head of the final answer. False when
        no answer came: not https, a bad header line, no connection, a TLS or name failure,
        a time-out, the deadline, a redirect that may not be followed.
    */
    bool open();

    /** The answer's status; 0 until open() has succeeded. */
    int getStatusCode() const { return statusCode; }

    /** The final answer's header lines (names compared without regard to case); repeated
        names are joined with ",".
    */
    const juce::StringPairArray& getResponseHeaders() const { return responseHeaders; }

    /** The announced body length; -1 when the answer did not announce one. */
    juce::int64 getContentLength() const { return contentLength; }

    /** Waits until some of the body is there and copies up to `maxBytes` of it.
        Returns the count (> 0), 0 at the end of a complete body, or -1 when the body broke
        off: the connection closed early, a time-out, the deadline, a body above the limit.
    */
    int read (void* destination, int maxBytes);

    /** Why the exchange failed; empty while it has not. */
    juce::String getError() const { return error; }

private:
    struct Transfer;

    HttpRequest request;
    std::unique_ptr<Transfer> transfer;
    int statusCode = 0;
    juce::int64 contentLength = -1;
    juce::StringPairArray responseHeaders;
    juce::String error;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HttpStream)
};

/** A whole exchange, its body read to the end. */
struct HttpResponse
{
    /** True when the full answer arrived; false leaves the other fields as far as they got. */
    bool complete = false;
    int status = 0;
    juce::StringPairArray headers;
    juce::MemoryBlock body;
    juce::String error;
};

/** Runs the request and reads its whole body. */
HttpResponse httpFetch (HttpRequest request);
} // namespace velm
