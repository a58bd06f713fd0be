#pragma once

#include "net/JsonText.h"

#include <cstdint>
#include <cstdlib>

namespace velm::fuzz
{
/** The bytes as the program reads a file or an answer: straight from bytes to JSON. */
inline juce::var jsonFromBytes (const std::uint8_t* data, size_t size)
{
    return parseJsonBytes (data, juce::jmin (size, (size_t) 1 << 24));
}

/** A broken invariant is a crash for the fuzzer. */
inline void require (bool condition)
{
    if (! condition)
        std::abort();
}
} // namespace velm::fuzz
