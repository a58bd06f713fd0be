/*
 * Draws the bytes from OpenSSL's RAND_bytes, refusing sizes above INT_MAX because that call takes
 * an int.
 */
#include "platform/Random.h"

#include <climits>
#include <openssl/rand.h>

namespace velm::platform
{
bool randomBytes (void* destination, size_t size)
{
    if (size > (size_t) INT_MAX)
        return false;

    return RAND_bytes (static_cast<unsigned char*> (destination), (int) size) == 1;
}
} // namespace velm::platform
