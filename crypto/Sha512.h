#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstddef>
#include <cstdint>

namespace velm
{
/** A streaming SHA-512 (FIPS 180-4), fed in pieces of any size.

    Whole 128-byte blocks are compressed straight from the caller's memory; only a partial block
    is buffered, so hashing a large buffer never copies it.
*/
class Sha512 final
{
public:
    using Digest = std::array<uint8_t, 64>;

    Sha512();

    /** Adds size bytes at data; data may be null when size is 0. */
    void update (const uint8_t* data, size_t size);

    /** The digest of everything fed so far; the object starts over afterwards. */
    Digest finish();

    /** The digest of one buffer. */
    static Digest of (const uint8_t* data, size_t size);

private:
    void reset();

    std::array<uint64_t, 8> state {};
    std::array<uint8_t, 128> buffer {};
    uint64_t byteCount = 0;
    size_t bufferFill = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Sha512)
};
} // namespace velm
