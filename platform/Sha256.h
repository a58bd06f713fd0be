#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>
#include <memory>

namespace velm::platform
{
/** A streaming SHA-256, fed in pieces of any size. */
class Sha256 final
{
public:
    using Digest = std::array<uint8_t, 32>;

    Sha256();
    ~Sha256();

    void update (const void* data, size_t size);

    /** The digest of everything fed so far; the object starts over afterwards. */
    Digest finish();

    static Digest of (const void* data, size_t size);
    static Digest of (const juce::MemoryBlock& data);

    /** Lower-case hexadecimal, two digits a byte. */
    static juce::String toHex (const Digest& digest);

private:
    struct Context;
    std::unique_ptr<Context> context;

    JUCE_DECLARE_NON_COPYABLE (Sha256)
};
} // namespace velm::platform
