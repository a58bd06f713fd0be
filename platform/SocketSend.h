#pragma once

#include <cstddef>

namespace velm::platform
{
/** Writes all of `data` to a connected stream socket (a raw handle, as
    juce::StreamingSocket::getRawSocketHandle gives it), waiting at most `timeoutMs` for room
    each time the socket is full. A peer that has gone away makes it return false; it never
    raises SIGPIPE, which would end the program.
*/
bool sendAllWithoutSignal (int socketHandle, const void* data, size_t size, int timeoutMs);
} // namespace velm::platform
