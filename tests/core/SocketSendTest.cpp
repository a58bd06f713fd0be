#include "platform/SocketSend.h"

#include <gtest/gtest.h>
#include <juce_core/juce_core.h>

#include <memory>

namespace velm::test
{
// Writing to a peer that has gone must fail softly: a SIGPIPE would end the whole program.
TEST (SocketSend, WritingToAPeerThatHasGoneFailsWithoutASignal)
{
    juce::StreamingSocket listener;
    ASSERT_TRUE (listener.createListener (0, "127.0.0.1"));

    auto peer = std::make_unique<juce::StreamingSocket>();
    ASSERT_TRUE (peer->connect ("127.0.0.1", listener.getBoundPort(), 5000));
    std::unique_ptr<juce::StreamingSocket> accepted (listener.waitForNextConnection());
    ASSERT_NE (accepted, nullptr);

    const char text[] = "answer";
    EXPECT_TRUE (platform::sendAllWithoutSignal (accepted->getRawSocketHandle(), text, sizeof (text), 1000));
    peer.reset();

    // The peer's reset arrives after a write or two; from then on every write fails.
    bool failed = false;

    for (int i = 0; i < 1000 && ! failed; ++i)
        failed = ! platform::sendAllWithoutSignal (accepted->getRawSocketHandle(), text, sizeof (text), 1000);

    EXPECT_TRUE (failed);
    EXPECT_FALSE (platform::sendAllWithoutSignal (-1, text, sizeof (text), 1000));
}
} // namespace velm::test
