#pragma once

#include <juce_core/juce_core.h>

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

namespace velm::platform
{
/** One running instance per user. The first start listens on a Unix-domain socket in a
    private folder; a later start connects, hands over its whole command line and exits.
    Only connections from the same user are read.
*/
class SingleInstance final
{
public:
    enum class Outcome
    {
        becamePrimary,     ///< this process is the running instance and now listens
        handedOver,        ///< another instance took the command line; this one should exit
        couldNotListen     ///< no instance answered and no socket could be made; run anyway
    };

    /** Tries to hand the command line to a running instance; otherwise becomes it.
        A socket left by a crashed instance is replaced. `primary` is set when listening.
    */
    static Outcome claim (const juce::File& socketFile, const juce::String& commandLine,
                          std::unique_ptr<SingleInstance>& primary);

    ~SingleInstance();

    /** Called on the listening thread with each handed-over command line. Lines that arrived
        before a handler was set are handed to it at once, in order.
    */
    void setHandler (std::function<void (const juce::String&)> handler);

    /** Longest command line read from a second start. */
    static constexpr size_t maximumMessageSize = 64 * 1024;

private:
    SingleInstance (int listeningSocket, const juce::File& socketFile);

    void listen();
    void receive (int connection);

    int socketFd = -1;
    int stopPipe[2] { -1, -1 };
    juce::File path;
    std::mutex handlerLock;
    std::function<void (const juce::String&)> onCommandLine;
    juce::StringArray earlyCommandLines;
    std::thread listener;

    JUCE_DECLARE_NON_COPYABLE (SingleInstance)
};
} // namespace velm::platform
