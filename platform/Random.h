#pragma once

#include <cstddef>

namespace velm::platform
{
/** Fills the buffer from the system's cryptographic random source. False when it cannot. */
bool randomBytes (void* destination, size_t size);
} // namespace velm::platform
