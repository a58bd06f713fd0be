/*
 * Runs a small one-connection-at-a-time HTTP listener on the loopback address until a sign-in
 * callback arrives. open() must succeed first; waitForCallback then accepts a connection, reads
 * its request, has it judged against the expected state, sends a page back and closes it. Only a
 * declined or signed-in verdict, a cancel or the deadline ends the loop.
 */
#include "net/LoopbackReceiver.h"

#include "platform/SocketSend.h"

namespace velm
{
namespace
{
constexpr int lowestUserPort = 1024;

// A browser sends its request at once; a peer that trickles bytes gets this many read
// slices in all, so that it cannot hold the receiver while the real redirect waits.
constexpr int readSlicesPerRequest = 4;

double now()
{
    return juce::Time::getMillisecondCounterHiRes();
}
} // namespace

LoopbackReceiver::LoopbackReceiver() = default;

LoopbackReceiver::~LoopbackReceiver()
{
    close();
}

bool LoopbackReceiver::open()
{
    close();
    auto socket = std::make_unique<juce::StreamingSocket>();

    if (! socket->createListener (0, "127.0.0.1"))
        return false;

    auto port = socket->getBoundPort();

    if (port < lowestUserPort)
        return false;

    // The members are set only after both checks pass, so a failed open() leaves no listener and
    // port 0.
    listener = std::move (socket);
    listeningPort = port;
    return true;
}

void LoopbackReceiver::close()
{
    if (listener != nullptr)
        listener->close();

    listener.reset();
    listeningPort = 0;
}

CallbackOutcome LoopbackReceiver::waitForCallback (const juce::String& expectedState,
                                                   const std::atomic<bool>& cancelled, const Waits& waits,
                                                   const CallbackPages& pages)
{
    const auto deadline = now() + waits.deadlineMs;

    for (;;)
    {
        if (cancelled)
            return { CallbackOutcome::Kind::cancelled, {} };

        // Without a listener the wait ends at once as timedOut, for example when open() failed.
        if (now() > deadline || listener == nullptr)
            return { CallbackOutcome::Kind::timedOut, {} };

        auto ready = listener->waitUntilReady (true, waits.acceptSliceMs);

        // A failed wait may return immediately, so this pause keeps the loop from spinning until
        // the deadline.
        if (ready < 0)
            juce::Thread::sleep (waits.acceptSliceMs);

        if (ready != 1)
            continue;

        std::unique_ptr<juce::StreamingSocket> connection (listener->waitForNextConnection());

        if (connection == nullptr)
            continue;

        auto verdict = judgeCallbackRequest (readRequest (*connection, cancelled, deadline, waits), expectedState);
        auto answer = callbackAnswerBytes (verdict.answer, pages);
        platform::sendAllWithoutSignal (connection->getRawSocketHandle(), answer.data(), answer.size(),
                                        waits.readSliceMs);
        connection->close();

        if (verdict.answer == CallbackAnswer::declined)
            return { CallbackOutcome::Kind::declined, {} };

        if (verdict.answer == CallbackAnswer::signedIn)
            return { CallbackOutcome::Kind::code, verdict.code };
    }
}

std::string LoopbackReceiver::readRequest (juce::StreamingSocket& connection, const std::atomic<bool>& cancelled,
                                           double deadline, const Waits& waits)
{
    std::string request;
    // With the default 2000 ms slice this allows 8000 ms per connection. It is checked before each
    // wait, so a last wait may run past it by one slice.
    const auto readingEnds = now() + (double) waits.readSliceMs * readSlicesPerRequest;
    char chunk[readChunkBytes];

    while (request.find ("\r\n\r\n") == std::string::npos && request.size() < maxRequestBytes)
    {
        if (cancelled || now() > deadline || now() > readingEnds)
            break;

        // One silent slice ends the reading. Whatever has arrived by then is returned and judged
        // like a full request.
        if (connection.waitUntilReady (true, waits.readSliceMs) != 1)
            break;

        // Caps the last read so the total stays within the limit: with 15000 bytes held, 1384 are
        // asked for instead of 2048.
        auto wanted = (int) std::min ((size_t) readChunkBytes, maxRequestBytes - request.size());
        auto got = connection.read (chunk, wanted, false);

        // Ready to read but nothing there: the peer has closed its side.
        if (got <= 0)
            break;

        request.append (chunk, (size_t) got);
    }

    return request;
}
} // namespace velm
