#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <cstdint>

namespace velm::updater
{
/** The Ed25519 public key that signs the program's releases. */
struct UpdateKey
{
    /** False when the build's key text does not decode to exactly 32 bytes: updates are
        turned off in this build (no schedule, no check).
    */
    bool enabled = false;

    std::array<uint8_t, 32> bytes {};
};

/** Decodes a Base64 key text (44 characters for 32 bytes; surrounding white space ignored). */
UpdateKey decodeUpdateKey (const juce::String& base64);

/** The build's update key (`site::updateKey`), decoded afresh on each call. */
UpdateKey updateKey();

/** True when the installer's bytes carry a valid signature by `key`: the trimmed Base64
    `edSignature` must decode to exactly 64 bytes, and a key that is turned off accepts
    nothing.
*/
bool isSignedBy (const juce::MemoryBlock& installer, const juce::String& edSignature, const UpdateKey& key);
} // namespace velm::updater
