#pragma once

#include <juce_core/juce_core.h>

#include <cstdint>
#include <optional>

namespace velm::platform
{
/** What a protected secret is bound to besides the per-user key file. */
struct SecretIdentity
{
    juce::MemoryBlock machineId;
    uint32_t userId = 0;

    /** The content of /etc/machine-id (empty when absent) and the real user id. */
    static SecretIdentity current();
};

/** Encrypts for this user on this machine with AES-256-GCM. The key is derived with
    HKDF-SHA256 from the random per-user key file (made on first use, readable by the user
    only), salted with the machine id and bound to the user id. The blob is
    nonce (12 bytes), ciphertext, tag (16 bytes), with "Orvo Velm" as associated data.
*/
std::optional<juce::MemoryBlock> protectSecret (const juce::MemoryBlock& plaintext,
                                                const SecretIdentity& identity = SecretIdentity::current());

/** The plaintext of a blob made by protectSecret for the same identity and key file;
    nothing for any other blob.
*/
std::optional<juce::MemoryBlock> unprotectSecret (const juce::MemoryBlock& blob,
                                                  const SecretIdentity& identity = SecretIdentity::current());

/** Overwrites memory with zeros in a way the compiler cannot drop. */
void wipeMemory (void* data, size_t size);
} // namespace velm::platform
