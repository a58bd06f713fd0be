#pragma once

#include "net/CallbackRequest.h"

#include <juce_core/juce_core.h>

#include <atomic>
#include <memory>

namespace velm
{
/** The end of waiting for the browser's redirect. */
struct CallbackOutcome
{
    enum class Kind
    {
        code,     ///< a callback with the attempt's state brought a code
        declined, ///< a callback with the attempt's state brought an "error"
        cancelled,
        timedOut
    };

    Kind kind = Kind::timedOut;
    juce::String code;
};

/** The sign-in's listener on 127.0.0.1: it answers every request with one of the receiver's
    pages and closes the connection, until a callback with the attempt's state arrives.
    Requests it reads are at most 16 384 bytes, and nothing of them goes back to the browser.
*/
class LoopbackReceiver final
{
public:
    struct Waits
    {
        int deadlineMs = 600000;
        int acceptSliceMs = 500;
        int readSliceMs = 2000;
    };

    LoopbackReceiver();

    /** Closes the listener. */
    ~LoopbackReceiver();

    /** Listens on 127.0.0.1 on a port the system picks. False when that fails or the port
        is below 1024.
    */
    bool open();

    /** The listening port; 0 before open() succeeded. */
    int port() const { return listeningPort; }

    /** Answers requests with `pages` until a usable callback arrives, `cancelled` is seen
        set (checked at least every accept slice) or the deadline, counted from now, has passed.
    */
    CallbackOutcome waitForCallback (const juce::String& expectedState, const std::atomic<bool>& cancelled,
                                     const Waits& waits, const CallbackPages& pages = CallbackPages::signIn());

    /** Frees the port. */
    void close();

    static constexpr size_t maxRequestBytes = 16384;
    static constexpr int readChunkBytes = 2048;

private:
    std::string readRequest (juce::StreamingSocket& connection, const std::atomic<bool>& cancelled, double deadline,
                             const Waits& waits);

    std::unique_ptr<juce::StreamingSocket> listener;
    int listeningPort = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LoopbackReceiver)
};
} // namespace velm
