#pragma once

#include <cstddef>
#include <cstdint>

namespace velm
{
/** Checks an Ed25519 signature (RFC 8032, pure variant: no context, no pre-hash).

    @param message    the signed bytes, all of them in memory; may be null when length is 0
    @param length     the number of message bytes; the message is hashed in one pass without copying
    @param signature  exactly 64 bytes: R (32 bytes) followed by S (32 bytes, little-endian)
    @param publicKey  exactly 32 bytes: the encoded point A

    @returns true when the signature is valid. A most significant byte of S of 32 or more, a key that
             does not decode to a curve point and every mismatch give false. Every valid RFC 8032
             signature passes; S is only checked to be below 2^253, and neither R nor A is checked
             for canonical encoding or small order.

    Keeps no state and may be called from any thread.
*/
bool verifyEd25519 (const uint8_t* message, size_t length, const uint8_t* signature, const uint8_t* publicKey);
} // namespace velm
