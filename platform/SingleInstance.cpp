/*
 * Passes a command line from a later start to the running instance over a Unix-domain stream
 * socket, or makes this process the listener. claim tries to connect first and binds only when
 * nobody answers. The listening thread takes one connection at a time, and receive gives a
 * complete message to the handler or stores it until setHandler is called. handlerLock guards the
 * handler and the stored lines. A byte in stopPipe ends the thread before the destructor closes
 * the socket.
 */
#include "platform/SingleInstance.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace velm::platform
{
namespace
{
constexpr int readTimeoutMs = 2000;

bool makeAddress (const juce::File& file, sockaddr_un& address)
{
    std::memset (&address, 0, sizeof (address));
    address.sun_family = AF_UNIX;
    auto path = file.getFullPathName();

    // The path must leave room for the terminating zero, which the memset above supplies: with
    // Linux's 108-byte sun_path, 107 bytes fit and 108 are refused.
    if (path.isEmpty() || path.getNumBytesAsUTF8() >= sizeof (address.sun_path))
        return false;

    std::memcpy (address.sun_path, path.toRawUTF8(), path.getNumBytesAsUTF8());
    return true;
}

bool sendAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        auto sent = ::send (fd, data, size, MSG_NOSIGNAL);

        if (sent < 0)
        {
            if (errno == EINTR)
                continue;

            return false;
        }

        data += sent;
        size -= (size_t) sent;
    }

    return true;
}

enum class HandOver
{
    delivered,
    nobodyListening,
    failed
};

HandOver handOver (const sockaddr_un& address, const juce::String& commandLine)
{
    auto fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (fd < 0)
        return HandOver::failed;

    if (::connect (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0)
    {
        // close may overwrite errno, so it is kept first. ENOENT means there is no socket file,
        // ECONNREFUSED a file with no listener behind it; both let claim go on to bind.
        auto error = errno;
        ::close (fd);
        return (error == ENOENT || error == ECONNREFUSED) ? HandOver::nobodyListening : HandOver::failed;
    }

    // The shutdown that follows marks the end of the message: receive treats it as complete only
    // when recv returns 0.
    auto ok = sendAll (fd, commandLine.toRawUTF8(), commandLine.getNumBytesAsUTF8());
    ::shutdown (fd, SHUT_WR);

    // Wait for the listener to close its end, so the message is read before this process exits.
    pollfd waiting { fd, POLLIN, 0 };
    char ignored;
    // The listener sends nothing, so recv returns 0 once it closes. It closes after its handler
    // has returned, so this can wait for the handler, up to readTimeoutMs.
    while (::poll (&waiting, 1, readTimeoutMs) > 0 && ::recv (fd, &ignored, 1, 0) > 0) {}

    ::close (fd);
    return ok ? HandOver::delivered : HandOver::failed;
}

int listenAt (const sockaddr_un& address)
{
    auto fd = ::socket (AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);

    if (fd < 0)
        return -1;

    if (::bind (fd, reinterpret_cast<const sockaddr*> (&address), sizeof (address)) != 0 || ::listen (fd, 8) != 0)
    {
        ::close (fd);
        return -1;
    }

    ::chmod (address.sun_path, 0600);
    return fd;
}

// A missing file counts as removed. A regular file, a symbolic link or another user's socket is
// left in place, and claim then gives up with couldNotListen.
bool removeStaleSocket (const juce::File& file)
{
    struct stat info {};

    if (::lstat (file.getFullPathName().toRawUTF8(), &info) != 0)
        return errno == ENOENT;

    return S_ISSOCK (info.st_mode) && info.st_uid == getuid() && ::unlink (file.getFullPathName().toRawUTF8()) == 0;
}
} // namespace

SingleInstance::Outcome SingleInstance::claim (const juce::File& socketFile, const juce::String& commandLine,
                                               std::unique_ptr<SingleInstance>& primary)
{
    sockaddr_un address {};

    if (! makeAddress (socketFile, address))
        return Outcome::couldNotListen;

    for (int attempt = 0; attempt < 2; ++attempt)
    {
        switch (handOver (address, commandLine))
        {
            case HandOver::delivered: return Outcome::handedOver;
            case HandOver::failed: return Outcome::couldNotListen;
            // This break leaves only the switch; the loop body goes on to bind.
            case HandOver::nobodyListening: break;
        }

        if (! removeStaleSocket (socketFile))
            return Outcome::couldNotListen;

        auto fd = listenAt (address);

        if (fd >= 0)
        {
            primary.reset (new SingleInstance (fd, socketFile));
            return Outcome::becamePrimary;
        }

        // Another start won the race to bind; hand over to it on the next round.
        if (errno != EADDRINUSE)
            return Outcome::couldNotListen;
    }

    return Outcome::couldNotListen;
}

SingleInstance::SingleInstance (int listeningSocket, const juce::File& socketFile)
    : socketFd (listeningSocket), path (socketFile)
{
    if (::pipe2 (stopPipe, O_CLOEXEC) != 0)
        stopPipe[0] = stopPipe[1] = -1;

    listener = std::thread ([this] { listen(); });
}

SingleInstance::~SingleInstance()
{
    if (stopPipe[1] >= 0)
    {
        char stop = 1;
        [[maybe_unused]] auto written = ::write (stopPipe[1], &stop, 1);
    }

    // The join comes before the descriptors are closed, because the thread polls them. It also
    // means that the handler must not destroy this object on the listening thread.
    if (listener.joinable())
        listener.join();

    ::close (socketFd);
    ::unlink (path.getFullPathName().toRawUTF8());

    for (auto fd : stopPipe)
        if (fd >= 0)
            ::close (fd);
}

void SingleInstance::setHandler (std::function<void (const juce::String&)> handler)
{
    juce::StringArray early;
    {
        std::lock_guard<std::mutex> lock (handlerLock);
        onCommandLine = handler;
        early.swapWith (earlyCommandLines);
    }

    // Runs on the caller's thread and outside the lock, so a handler may call setHandler itself
    // without a deadlock.
    if (handler)
        for (auto& commandLine : early)
            handler (commandLine);
}

void SingleInstance::listen()
{
    for (;;)
    {
        pollfd waiting[2] { { socketFd, POLLIN, 0 }, { stopPipe[0], POLLIN, 0 } };
        auto count = stopPipe[0] >= 0 ? 2 : 1;

        if (::poll (waiting, (nfds_t) count, count == 2 ? -1 : 250) < 0)
        {
            if (errno == EINTR)
                continue;

            return;
        }

        if (count == 2 && (waiting[1].revents & POLLIN) != 0)
            return;

        if ((waiting[0].revents & POLLIN) == 0)
            continue;

        auto connection = ::accept4 (socketFd, nullptr, nullptr, SOCK_CLOEXEC);

        if (connection >= 0)
        {
            receive (connection);
            ::close (connection);
        }
    }
}

void SingleInstance::receive (int connection)
{
    ucred peer {};
    socklen_t peerSize = sizeof (peer);

    // The kernel supplies the peer's user id, so it does not depend on anything the sender writes.
    if (::getsockopt (connection, SOL_SOCKET, SO_PEERCRED, &peer, &peerSize) != 0 || peer.uid != getuid())
        return;

    juce::MemoryBlock message;
    char buffer[4096];

    for (;;)
    {
        pollfd waiting { connection, POLLIN, 0 };

        // The timeout applies to each wait, not to the whole message; when it runs out, the part
        // received so far is dropped.
        if (::poll (&waiting, 1, readTimeoutMs) <= 0)
            return;

        auto received = ::recv (connection, buffer, sizeof (buffer), 0);

        if (received < 0 && errno == EINTR)
            continue;

        if (received < 0)
            return;

        if (received == 0)
            break;

        // Checked before appending: 65536 bytes in total are accepted, and one more discards the
        // whole message.
        if (message.getSize() + (size_t) received > maximumMessageSize)
            return;

        message.append (buffer, (size_t) received);
    }

    std::function<void (const juce::String&)> handler;
    {
        std::lock_guard<std::mutex> lock (handlerLock);
        handler = onCommandLine;

        // Testing and storing under one lock keeps a line from being stored after setHandler has
        // already collected the early ones.
        if (! handler)
            earlyCommandLines.add (message.toString());
    }

    if (handler)
        handler (message.toString());
}
} // namespace velm::platform
