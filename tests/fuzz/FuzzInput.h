#pragma once

#include "net/JsonText.h"

#include <cstdint>
#include <cstdlib>

namespace velm::fuzz
{
/** The bytes as the program reads a file: UTF-8 text, then JSON. */
inline juce::var jsonFromBytes (const std::uint8_t* data, size_t size)
{
    auto text = juce::String::createStringFromData (data, (int) juce::jmin (size, (size_t) 1 << 24));
    return parseJsonText (text);
}

/** A broken invariant is a crash for the fuzzer. */
inline void require (bool condition)
{
    if (! condition)
        std::abort();
}
} // namespace velm::fuzz
