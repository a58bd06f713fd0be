#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace velm
{
/** Small named secrets (the session's tokens, the cached library), each encrypted for the
    current user in a file of its own below the "secrets" folder and replaced atomically.
    Plain functions without state; every failure is soft (false or nothing).
*/
struct SecretStore
{
    /** The file of a secret: lower-case hex of appIdentifier, 0x1F and the name, + ".bin".
        Empty when the secrets folder cannot be made.
    */
    static juce::String secretPath (const juce::String& name);

    static bool writeSecret (const juce::String& name, const juce::MemoryBlock& plaintext);

    /** The plaintext; nothing when the file is missing, empty, unreadable or not ours. */
    static std::optional<juce::MemoryBlock> readSecret (const juce::String& name);

    /** True when the file is gone afterwards, also when it never existed. */
    static bool removeSecret (const juce::String& name);

    /** The part of secretPath's file name before ".bin". */
    static juce::String fileStem (const juce::String& name);
};
} // namespace velm
