/*
 * Sends in a loop until the socket has taken every byte, polling for room whenever a send would
 * block.
 */
#include "platform/SocketSend.h"

#include <cerrno>
#include <poll.h>
#include <sys/socket.h>

namespace velm::platform
{
bool sendAllWithoutSignal (int socketHandle, const void* data, size_t size, int timeoutMs)
{
    if (socketHandle < 0)
        return false;

    auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        auto sent = ::send (socketHandle, bytes, size, MSG_NOSIGNAL);

        if (sent >= 0)
        {
            bytes += sent;
            size -= (size_t) sent;
            continue;
        }

        if (errno == EINTR)
            continue;

        // Only a full socket is worth waiting for; other errors end the call, possibly after part
        // of the data has gone out.
        if (errno != EAGAIN && errno != EWOULDBLOCK)
            return false;

        pollfd room { socketHandle, POLLOUT, 0 };
        int ready;

        // An interrupted wait starts again with the full timeout.
        do
            ready = ::poll (&room, 1, timeoutMs);
        while (ready < 0 && errno == EINTR);

        if (ready <= 0 || (room.revents & POLLOUT) == 0)
            return false;
    }

    return true;
}
} // namespace velm::platform
