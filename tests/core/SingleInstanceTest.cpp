/*
 * Exercises the hand-over between two starts of the program through a Unix socket in a temporary
 * home. SingleInstance::claim either makes the caller the primary, filling the pointer it is
 * given, or passes the command line to the primary that already listens. The primary delivers each
 * accepted message to its handler, and the tests gather these in an Inbox and wait there, since
 * delivery is not tied to the return of claim.
 */
#include "platform/SingleInstance.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace velm::platform
{
namespace
{
// Gathers handler calls that may come from another thread; the lock guards the list while messages
// are still arriving.
struct Inbox
{
    std::mutex lock;
    std::condition_variable arrived;
    juce::StringArray messages;

    void add (const juce::String& message)
    {
        std::lock_guard<std::mutex> guard (lock);
        messages.add (message);
        arrived.notify_all();
    }

    // Waits until at least `count` messages are there, or gives up after ten seconds and returns
    // false. The predicate is tested before the first wait, so a message that came earlier is not
    // missed.
    bool waitFor (int count)
    {
        std::unique_lock<std::mutex> guard (lock);
        return arrived.wait_for (guard, std::chrono::seconds (10), [&] { return messages.size() >= count; });
    }
};
} // namespace

TEST (SingleInstance, SecondStartHandsItsCommandLineToTheFirst)
{
    test::TempHome home;
    auto socket = home.folder().getChildFile ("run/instance.sock");

    std::unique_ptr<SingleInstance> first;
    ASSERT_EQ (SingleInstance::claim (socket, "", first), SingleInstance::Outcome::becamePrimary);

    Inbox inbox;
    first->setHandler ([&] (const juce::String& message) { inbox.add (message); });

    std::unique_ptr<SingleInstance> second;
    // The quotes are part of the message: the command line must arrive exactly as given, not split
    // or unquoted.
    const juce::String link = "\"orvo-velm://install/velm-verb?src=site\"";
    EXPECT_EQ (SingleInstance::claim (socket, link, second), SingleInstance::Outcome::handedOver);
    EXPECT_EQ (second, nullptr);

    ASSERT_TRUE (inbox.waitFor (1));
    EXPECT_EQ (inbox.messages[0], link);
}

TEST (SingleInstance, CommandLineThatArrivesBeforeTheHandlerIsKept)
{
    test::TempHome home;
    auto socket = home.folder().getChildFile ("run/instance.sock");

    std::unique_ptr<SingleInstance> first;
    ASSERT_EQ (SingleInstance::claim (socket, "", first), SingleInstance::Outcome::becamePrimary);

    std::unique_ptr<SingleInstance> unused;
    // No handler is set yet, so the primary has to hold this message until setHandler below.
    ASSERT_EQ (SingleInstance::claim (socket, "orvo-velm://downloads", unused), SingleInstance::Outcome::handedOver);

    Inbox inbox;
    first->setHandler ([&] (const juce::String& message) { inbox.add (message); });
    ASSERT_TRUE (inbox.waitFor (1));
    EXPECT_EQ (inbox.messages[0], "orvo-velm://downloads");
}

TEST (SingleInstance, StaleSocketIsReplaced)
{
    test::TempHome home;
    auto socket = home.folder().getChildFile ("run/instance.sock");

    // A socket file nobody listens on, as a crashed instance leaves it.
    auto fd = ::socket (AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address {};
    address.sun_family = AF_UNIX;
    std::strcpy (address.sun_path, socket.getFullPathName().toRawUTF8());
    // bind creates the socket file, but without a listen call any connection to it is refused.
    // Closing the descriptor leaves the file in place, which is what claim must recognise and
    // replace.
    ASSERT_EQ (::bind (fd, reinterpret_cast<sockaddr*> (&address), sizeof (address)), 0);
    ::close (fd);
    ASSERT_TRUE (socket.exists());

    std::unique_ptr<SingleInstance> primary;
    EXPECT_EQ (SingleInstance::claim (socket, "", primary), SingleInstance::Outcome::becamePrimary);
    EXPECT_NE (primary, nullptr);
}

TEST (SingleInstance, ClosingTheFirstLetsTheNextBecomePrimary)
{
    test::TempHome home;
    auto socket = home.folder().getChildFile ("run/instance.sock");

    std::unique_ptr<SingleInstance> first;
    ASSERT_EQ (SingleInstance::claim (socket, "", first), SingleInstance::Outcome::becamePrimary);
    // Destroying the primary must also remove its socket file, so the next claim starts from a
    // clean path.
    first.reset();
    EXPECT_FALSE (socket.exists());

    std::unique_ptr<SingleInstance> next;
    EXPECT_EQ (SingleInstance::claim (socket, "", next), SingleInstance::Outcome::becamePrimary);
}

TEST (SingleInstance, OverlongMessageIsDroppedAndTheListenerGoesOn)
{
    test::TempHome home;
    auto socket = home.folder().getChildFile ("run/instance.sock");

    std::unique_ptr<SingleInstance> first;
    ASSERT_EQ (SingleInstance::claim (socket, "", first), SingleInstance::Outcome::becamePrimary);

    Inbox inbox;
    first->setHandler ([&] (const juce::String& message) { inbox.add (message); });

    std::unique_ptr<SingleInstance> unused;
    // Ten characters over the limit; 'x' takes one byte, so characters and bytes count the same.
    juce::String huge = juce::String::repeatedString ("x", (int) SingleInstance::maximumMessageSize + 10);
    // The outcome is left unchecked, as the test is about what the listener does next.
    SingleInstance::claim (socket, huge, unused);
    SingleInstance::claim (socket, "--page=downloads", unused);

    ASSERT_TRUE (inbox.waitFor (1));
    // The short message was sent second but must be first in the inbox, which shows that no part
    // of the long one was delivered.
    EXPECT_EQ (inbox.messages[0], "--page=downloads");
}
} // namespace velm::platform
