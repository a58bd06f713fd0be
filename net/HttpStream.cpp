/*
 * Runs one HTTPS exchange on libcurl's multi interface and lets the caller pull the body piece by
 * piece. open() checks the request, sets up a Transfer and drives it until the final head is in;
 * read() then drives the same Transfer until some body bytes are there, and httpFetch loops over
 * both. libcurl only moves forward inside these calls, and its callbacks record what they see in
 * the Transfer, which runUntil checks against the caller's condition and the time limits. The body
 * pauses inside libcurl while no read is waiting, so open() must succeed before read() can return
 * anything.
 */
#include "net/HttpStream.h"

#include "site/SiteConstants.h"

#include <curl/curl.h>
#include <openssl/err.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace velm
{
namespace
{
// Far more than any site's header lines; a site that sends endless ones cannot fill memory.
constexpr size_t maxHeaderBytes = 256 * 1024;

bool curlReady()
{
    // Thread-safe once: a function-local static is initialised exactly once.
    static const bool ready = curl_global_init (CURL_GLOBAL_DEFAULT) == CURLE_OK;
    // A failed start is remembered as well, so later calls report the same failure without trying
    // again.
    return ready;
}

// libcurl has loaded the system CA store into the context by now; the extra file adds to it.
CURLcode addExtraCa (CURL*, void* sslContext, void* caFile)
{
    auto* store = SSL_CTX_get_cert_store (static_cast<SSL_CTX*> (sslContext));
    X509_STORE_load_file (store, static_cast<const std::string*> (caFile)->c_str());
    // A load that failed leaves entries in OpenSSL's error queue for this thread, where the coming
    // handshake could take them for its own. The load's result is not used: the connection goes on
    // with whatever the store holds.
    ERR_clear_error();
    return CURLE_OK;
}

// Header lines are ASCII; other bytes from the site become "?" rather than reach juce::String,
// which trusts the encoding of what it is given.
juce::String printableText (const char* data, size_t length)
{
    std::string text (data, length);

    for (auto& c : text)
        if ((unsigned char) c >= 0x80 || ((unsigned char) c < 0x20 && c != '\t' && c != '\r' && c != '\n'))
            c = '?';

    // NUL bytes have become "?" above, so c_str() does not cut the text short.
    return juce::String (text.c_str());
}

bool hasHeader (const juce::StringArray& lines, const juce::String& name)
{
    for (auto& line : lines)
        if (line.upToFirstOccurrenceOf (":", false, false).trim().equalsIgnoreCase (name))
            return true;

    return false;
}
} // namespace

// The libcurl side of one exchange: handles, limits, progress and the place where body bytes land.
// libcurl keeps raw pointers to this object and to some of its members, so it must stay at one
// address until the easy handle is cleaned up.
struct HttpStream::Transfer
{
    CURL* easy = nullptr;
    CURLM* multi = nullptr;
    curl_slist* headerList = nullptr;
    std::string caFile;
    char errorText[CURL_ERROR_SIZE] = {};

    bool followsRedirects = false;
    juce::int64 maxBodyBytes = 0;
    juce::uint32 stallLimitMs = 0;

    // The stall clock. It restarts when the TLS handshake completes, when the upload count
    // changes, on each accepted header line or body piece, and when a read begins to wait.
    juce::uint32 lastActivityMs = juce::Time::getMillisecondCounter();
    bool connected = false;
    curl_off_t uploaded = 0;
    bool stalled = false;

    int deadlineMs = 0;
    juce::uint32 startedMs = juce::Time::getMillisecondCounter();
    bool pastDeadline = false;

    bool headDone = false;
    bool done = false;
    CURLcode result = CURLE_OK;
    bool tooLarge = false;
    // Adds up over redirects and interim answers too, so maxHeaderBytes bounds the whole exchange
    // and not each head.
    size_t headerBytes = 0;
    bool headTooLarge = false;

    juce::StringPairArray headers;
    bool sawLocation = false;

    // While a read waits, the body goes straight into the reader's memory. A piece that does
    // not fit waits inside libcurl (the transfer pauses) for the next read; only a read smaller
    // than one piece leaves bytes over, which wait here.
    char* target = nullptr;
    size_t targetSpace = 0;
    size_t targetFilled = 0;
    // Bytes before spillPosition have already been handed out; the rest is owed to the next read.
    std::vector<char> spill;
    size_t spillPosition = 0;
    bool paused = false;
    // Counts bytes as they are accepted from libcurl, which can be ahead of what the caller has
    // read.
    juce::int64 bodyBytes = 0;

    Transfer() : easy (curl_easy_init()), multi (curl_multi_init()) {}

    ~Transfer()
    {
        // The easy handle has to leave the multi handle before either is cleaned up, and the
        // header list goes last because libcurl uses it without copying it.
        if (multi != nullptr && easy != nullptr)
            curl_multi_remove_handle (multi, easy);

        if (easy != nullptr)
            curl_easy_cleanup (easy);

        if (multi != nullptr)
            curl_multi_cleanup (multi);

        curl_slist_free_all (headerList);
    }

    size_t spilled() const { return spill.size() - spillPosition; }

    void markActivity() { lastActivityMs = juce::Time::getMillisecondCounter(); }

    // Makes progress that brings no answer bytes count as activity: the end of the TLS handshake,
    // once, and each change in the upload count. Without this a long upload would look like a
    // stall.
    static int onProgress (void* context, curl_off_t, curl_off_t, curl_off_t, curl_off_t uploadedNow)
    {
        auto& self = *static_cast<Transfer*> (context);
        curl_off_t connectTime = 0;

        if (! self.connected && curl_easy_getinfo (self.easy, CURLINFO_APPCONNECT_TIME_T, &connectTime) == CURLE_OK
            && connectTime > 0)
        {
            self.connected = true;
            self.markActivity();
        }

        if (uploadedNow != self.uploaded)
        {
            self.uploaded = uploadedNow;
            self.markActivity();
        }

        // Any non-zero value here could abort the transfer.
        return 0;
    }

    static size_t onHeader (char* data, size_t size, size_t count, void* context)
    {
        auto& self = *static_cast<Transfer*> (context);
        auto length = size * count;
        self.headerBytes += length;

        if (self.headerBytes > maxHeaderBytes)
        {
            self.headTooLarge = true;
            return 0; // a count other than the one offered aborts the transfer
        }

        self.markActivity();
        self.headerLine (printableText (data, length).trimCharactersAtEnd ("\r\n"));
        return length;
    }

    // Collects the header lines of one answer after another until the final one is complete. A new
    // status line drops what an interim answer or a followed redirect left behind.
    void headerLine (const juce::String& line)
    {
        if (headDone)
            return; // trailers after a chunked body

        if (line.startsWith ("HTTP/"))
        {
            headers.clear();
            sawLocation = false;
            return;
        }

        if (line.isEmpty())
        {
            long code = 0;
            curl_easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &code);
            // The blank line ends one head, not always the last. A 100 goes on to the real answer,
            // and a 302 with a Location goes on when redirects are followed; with maxRedirects 0
            // that same 302 is final, and so is a 304 without a Location.
            auto interim = code >= 100 && code < 200;
            auto followed = followsRedirects && code >= 300 && code < 400 && sawLocation;
            headDone = ! interim && ! followed;
            return;
        }

        auto name = line.upToFirstOccurrenceOf (":", false, false).trim();
        auto value = line.fromFirstOccurrenceOf (":", false, false).trim();

        if (name.isEmpty())
            return;

        if (name.equalsIgnoreCase ("location"))
            sawLocation = true;

        // Two lines with the values "a" and "b" end up as "a,b"; an empty earlier value is
        // replaced, so no comma leads.
        auto previous = headers.getValue (name, {});
        headers.set (name, previous.isEmpty() ? value : previous + "," + value);
    }

    // Takes a piece whole or not at all, as libcurl requires. During open() there is no target, so
    // the first piece pauses the transfer. With 60000 of 65536 bytes filled, a piece of 16384
    // waits for the next read; with an empty target of 100 bytes it is taken, 100 directly and
    // 16284 into the spill.
    static size_t onBody (char* data, size_t size, size_t count, void* context)
    {
        auto& self = *static_cast<Transfer*> (context);
        auto length = size * count;
        self.headDone = true;

        // A piece that does not fit beside what this read already has waits inside libcurl
        // for the next read, which takes it straight into its own memory.
        if (length > self.targetSpace - self.targetFilled && (self.targetFilled > 0 || self.target == nullptr))
        {
            self.paused = true;
            return CURL_WRITEFUNC_PAUSE;
        }

        // Checked before anything is copied; a body of exactly maxBodyBytes still passes.
        if (self.bodyBytes + (juce::int64) length > self.maxBodyBytes)
        {
            self.tooLarge = true;
            return 0; // a count other than the one offered aborts the transfer
        }

        self.markActivity();
        self.bodyBytes += (juce::int64) length;

        auto direct = std::min (length, self.targetSpace - self.targetFilled);

        if (direct > 0)
        {
            std::memcpy (self.target + self.targetFilled, data, direct);
            self.targetFilled += direct;
        }

        // Only a read smaller than one piece leaves bytes over.
        self.spill.insert (self.spill.end(), data + direct, data + length);
        return length;
    }

    // Copies what earlier reads left over, or lets the body arrive straight into the destination.
    size_t readInto (char* destination, size_t space)
    {
        // Left-over bytes are served alone, without touching the network. With 16284 left and room
        // for 10000, this read returns 10000 and the next one 6284, after which the buffer is
        // reset.
        if (auto fromSpill = std::min (spilled(), space); fromSpill > 0)
        {
            std::memcpy (destination, spill.data() + spillPosition, fromSpill);
            spillPosition += fromSpill;

            if (spillPosition == spill.size())
            {
                spill.clear();
                spillPosition = 0;
            }

            return fromSpill;
        }

        // The target must be in place before the transfer resumes, because the piece held back may
        // be delivered inside curl_easy_pause.
        target = destination;
        targetSpace = space;
        targetFilled = 0;

        // The wait for the next byte starts now, however long the caller took since the last read.
        markActivity();

        if (paused)
        {
            // Cleared before resuming, since onBody may set it again during that call.
            paused = false;

            // libcurl hands the piece it kept back from within this call.
            if (auto resumed = curl_easy_pause (easy, CURLPAUSE_CONT); resumed != CURLE_OK)
            {
                done = true;
                result = resumed;
            }
        }

        runUntil ([this] { return targetFilled > 0 || spilled() > 0; });
        // The caller's memory is only lent for this read; with no target, a later piece cannot be
        // written into it.
        target = nullptr;
        targetSpace = 0;
        return targetFilled;
    }

    // Picks up the end of the transfer. The multi handle holds a single easy handle, so a finished
    // message can only mean this one.
    void collectFinished()
    {
        int left = 0;

        while (auto* message = curl_multi_info_read (multi, &left))
        {
            if (message->msg == CURLMSG_DONE)
            {
                done = true;
                result = message->data.result;
            }
        }
    }

    // Drives libcurl until the condition holds or the transfer is done, whether by finishing,
    // failing or running out of time. The condition is tested again right after the work and
    // before the limits, so bytes that just arrived count even when a limit has passed.
    void runUntil (const std::function<bool()>& satisfied)
    {
        while (! satisfied() && ! done)
        {
            int running = 0;

            if (curl_multi_perform (multi, &running) != CURLM_OK)
            {
                done = true;
                result = CURLE_FAILED_INIT;
                return;
            }

            collectFinished();

            if (satisfied() || done)
                return;

            // libcurl's own low-speed limit averages over several seconds; a stall is timed here.
            auto now = juce::Time::getMillisecondCounter();
            // Unsigned subtraction stays right when the millisecond counter wraps: from 4294967290
            // to 10 is 16 ms.
            auto quietMs = now - lastActivityMs;
            // Sleeps no longer than a second and never past the stall limit: with a limit of 30000
            // and 29400 quiet ms, the wait is 600. The inner jmin keeps the subtraction from going
            // below zero.
            auto waitMs = juce::jmin<juce::uint32> (1000, stallLimitMs - juce::jmin (quietMs, stallLimitMs));

            if (deadlineMs > 0)
            {
                // A site that sends a byte now and then never stalls; the deadline still ends it.
                auto elapsedMs = now - startedMs;

                if (elapsedMs >= (juce::uint32) deadlineMs)
                {
                    pastDeadline = true;
                    done = true;
                    result = CURLE_OPERATION_TIMEDOUT;
                    return;
                }

                waitMs = juce::jmin (waitMs, (juce::uint32) deadlineMs - elapsedMs);
            }

            if (quietMs >= stallLimitMs)
            {
                stalled = true;
                done = true;
                result = CURLE_OPERATION_TIMEDOUT;
                return;
            }

            // Returns early when the socket has something to do; otherwise the loop comes round to
            // check the limits again.
            curl_multi_poll (multi, nullptr, 0, (int) waitMs, nullptr);
        }
    }

    // The flags come first because an abort from a callback reaches libcurl's result only as a
    // general error, which would hide the real reason.
    juce::String describeFailure() const
    {
        if (stalled)
            return "Nothing arrived for " + juce::String (stallLimitMs) + " ms.";

        if (pastDeadline)
            return "The answer took longer than " + juce::String (deadlineMs) + " ms.";

        if (headTooLarge)
            return "The answer's header lines are longer than " + juce::String ((int) maxHeaderBytes) + " bytes.";

        // tooLarge comes from counting in onBody, CURLE_FILESIZE_EXCEEDED from libcurl's own size
        // check.
        if (tooLarge || result == CURLE_FILESIZE_EXCEEDED)
            return "The answer is larger than " + juce::String (maxBodyBytes) + " bytes.";

        if (errorText[0] != 0)
            return juce::String::fromUTF8 (errorText);

        return juce::String::fromUTF8 (curl_easy_strerror (result));
    }
};

HttpStream::HttpStream (HttpRequest requestToSend) : request (std::move (requestToSend)) {}

HttpStream::~HttpStream() = default;

bool HttpStream::open()
{
    // One stream sends one request: a later call repeats the first outcome instead of sending
    // again.
    if (transfer != nullptr)
        return statusCode > 0;

    if (! request.url.startsWithIgnoreCase ("https://"))
    {
        error = "Only https addresses are allowed.";
        return false;
    }

    for (auto& line : request.headers)
    {
        if (line.containsAnyOf ("\r\n"))
        {
            error = "A header line holds a line break.";
            return false;
        }
    }

    if (! curlReady())
    {
        error = "The HTTP library could not start.";
        return false;
    }

    transfer = std::make_unique<Transfer>();
    auto& t = *transfer;

    if (t.easy == nullptr || t.multi == nullptr)
    {
        error = "The HTTP library could not start.";
        return false;
    }

    t.followsRedirects = request.maxRedirects > 0;
    t.maxBodyBytes = request.maxBodyBytes;
    t.stallLimitMs = (juce::uint32) juce::jmax (1, request.timeoutMs);
    t.deadlineMs = juce::jmax (0, request.deadlineMs);
    // The deadline runs from here through the last read, including the time the caller spends
    // between reads.
    t.startedMs = juce::Time::getMillisecondCounter();
    t.caFile = site::extraCaFile().toStdString();

    for (auto& line : request.headers)
        t.headerList = curl_slist_append (t.headerList, line.toRawUTF8());

    // Keep libcurl's own additions out: no "Expect: 100-continue", no form content type.
    t.headerList = curl_slist_append (t.headerList, "Expect:");

    if (! hasHeader (request.headers, "Content-Type"))
        t.headerList = curl_slist_append (t.headerList, "Content-Type:");

    auto timeoutMs = juce::jmax (1, request.timeoutMs);
    auto* easy = t.easy;

    curl_easy_setopt (easy, CURLOPT_URL, request.url.toRawUTF8());
    curl_easy_setopt (easy, CURLOPT_PROTOCOLS_STR, "https");
    curl_easy_setopt (easy, CURLOPT_REDIR_PROTOCOLS_STR, "https");
    curl_easy_setopt (easy, CURLOPT_NOSIGNAL, 1L);
    // The connection may not outlast the whole exchange: a timeout of 30000 with a deadline of
    // 5000 gives 5000.
    auto connectionTimeoutMs = t.deadlineMs > 0 ? juce::jmin (timeoutMs, t.deadlineMs) : timeoutMs;
    curl_easy_setopt (easy, CURLOPT_CONNECTTIMEOUT_MS, (long) connectionTimeoutMs);
    // libcurl calls onProgress only when its progress reporting is switched on.
    curl_easy_setopt (easy, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt (easy, CURLOPT_XFERINFOFUNCTION, &Transfer::onProgress);
    curl_easy_setopt (easy, CURLOPT_XFERINFODATA, &t);
    curl_easy_setopt (easy, CURLOPT_FOLLOWLOCATION, t.followsRedirects ? 1L : 0L);
    curl_easy_setopt (easy, CURLOPT_MAXREDIRS, (long) juce::jmax (0, request.maxRedirects));
    curl_easy_setopt (easy, CURLOPT_HTTPHEADER, t.headerList);
    curl_easy_setopt (easy, CURLOPT_HEADERFUNCTION, &Transfer::onHeader);
    curl_easy_setopt (easy, CURLOPT_HEADERDATA, &t);
    curl_easy_setopt (easy, CURLOPT_WRITEFUNCTION, &Transfer::onBody);
    curl_easy_setopt (easy, CURLOPT_WRITEDATA, &t);
    curl_easy_setopt (easy, CURLOPT_ERRORBUFFER, t.errorText);
    // Otherwise a proxy's reply to CONNECT would pass through headerLine, and its blank line would
    // end the head too soon.
    curl_easy_setopt (easy, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);
    // Keeps libcurl from reusing a cached CA store, so addExtraCa adds to a store made for this
    // connection.
    curl_easy_setopt (easy, CURLOPT_CA_CACHE_TIMEOUT, 0L);

    if (! t.caFile.empty())
    {
        curl_easy_setopt (easy, CURLOPT_SSL_CTX_FUNCTION, &addExtraCa);
        curl_easy_setopt (easy, CURLOPT_SSL_CTX_DATA, &t.caFile);
    }

    // Lets libcurl refuse a body whose announced size is too large before it arrives; onBody
    // covers bodies that announce none.
    if (request.maxBodyBytes < std::numeric_limits<juce::int64>::max())
        curl_easy_setopt (easy, CURLOPT_MAXFILESIZE_LARGE, (curl_off_t) juce::jmax ((juce::int64) 0, request.maxBodyBytes));

    auto method = request.method.toUpperCase();

    if (request.body.has_value())
    {
        auto size = request.body->getSize();
        // The size has to be set before the copy, or libcurl would measure the body as a C string
        // and stop at the first NUL. An empty body is passed as "", since a null pointer would not
        // mean "no bytes".
        curl_easy_setopt (easy, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) size);
        curl_easy_setopt (easy, CURLOPT_COPYPOSTFIELDS, size > 0 ? static_cast<const char*> (request.body->getData()) : "");

        // Setting post fields already makes the request a POST; other methods only replace the
        // word in the request line.
        if (method != "POST")
            curl_easy_setopt (easy, CURLOPT_CUSTOMREQUEST, method.toRawUTF8());
    }
    else if (method == "GET")
    {
        curl_easy_setopt (easy, CURLOPT_HTTPGET, 1L);
    }
    else if (method == "POST")
    {
        curl_easy_setopt (easy, CURLOPT_POSTFIELDSIZE_LARGE, (curl_off_t) 0);
        curl_easy_setopt (easy, CURLOPT_COPYPOSTFIELDS, "");
    }
    else
    {
        curl_easy_setopt (easy, CURLOPT_CUSTOMREQUEST, method.toRawUTF8());
    }

    if (curl_multi_add_handle (t.multi, easy) != CURLM_OK)
    {
        error = "The HTTP library could not start.";
        return false;
    }

    t.markActivity();
    t.runUntil ([&t] { return t.headDone; });

    // A transfer that ended well without a marked head goes on to the status check below; anything
    // else is a failure.
    if (! t.headDone && ! (t.done && t.result == CURLE_OK))
    {
        error = t.describeFailure();
        return false;
    }

    long code = 0;
    curl_easy_getinfo (easy, CURLINFO_RESPONSE_CODE, &code);
    curl_off_t length = -1;
    curl_easy_getinfo (easy, CURLINFO_CONTENT_LENGTH_DOWNLOAD_T, &length);

    if (code <= 0)
    {
        error = "The answer had no status.";
        return false;
    }

    // Set only once everything has succeeded, as read() and a repeated open() take a positive
    // status to mean an open stream.
    statusCode = (int) code;
    contentLength = (juce::int64) length;
    responseHeaders = t.headers;
    return true;
}

int HttpStream::read (void* destination, int maxBytes)
{
    if (transfer == nullptr || statusCode <= 0 || maxBytes <= 0)
        return -1;

    auto& t = *transfer;

    // Bytes that arrived before a failure are handed out first; the next read then reports the
    // failure.
    if (auto count = t.readInto (static_cast<char*> (destination), (size_t) maxBytes); count > 0)
        return (int) count;

    // No bytes means the transfer is done, so an OK result here is the end of a complete body.
    if (t.result == CURLE_OK)
        return 0;

    error = t.describeFailure();
    return -1;
}

HttpResponse httpFetch (HttpRequest request)
{
    HttpResponse response;
    HttpStream stream (std::move (request));

    if (! stream.open())
    {
        response.error = stream.getError();
        return response;
    }

    response.status = stream.getStatusCode();
    response.headers = stream.getResponseHeaders();

    std::vector<char> chunk (65536);

    {
        // The inner scope ends the stream before the response is returned, because it trims
        // response.body to the written size only when flushed or destroyed.
        juce::MemoryOutputStream body (response.body, false);

        for (;;)
        {
            auto count = stream.read (chunk.data(), (int) chunk.size());

            if (count <= 0)
            {
                // A body that breaks off keeps the bytes received so far, with complete left false
                // and the reason in error.
                response.complete = count == 0;
                response.error = stream.getError();
                break;
            }

            body.write (chunk.data(), (size_t) count);
        }
    }

    return response;
}
} // namespace velm
