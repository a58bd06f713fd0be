/*
 * Decodes the update key and a release's signature from Base64 and checks an installer's bytes
 * against them. Text that does not decode ends in a refusal, through a disabled key or an empty
 * optional.
 */
#include "update/ReleaseSignature.h"

#include "site/SiteConstants.h"
#include "crypto/Ed25519.h"

#include <optional>

namespace velm::updater
{
namespace
{
std::optional<juce::MemoryBlock> decodeBase64 (const juce::String& text, size_t expectedSize)
{
    juce::MemoryOutputStream decoded;

    // The exact size matters because verifyEd25519 gets the signature as a bare pointer without a
    // length.
    if (! juce::Base64::convertFromBase64 (decoded, text.trim()) || decoded.getDataSize() != expectedSize)
        return std::nullopt;

    return decoded.getMemoryBlock();
}
} // namespace

UpdateKey decodeUpdateKey (const juce::String& base64)
{
    UpdateKey key;

    if (auto decoded = decodeBase64 (base64, key.bytes.size()))
    {
        decoded->copyTo (key.bytes.data(), 0, key.bytes.size());
        // Set only after the bytes are copied, so failed text leaves the key disabled.
        key.enabled = true;
    }

    return key;
}

UpdateKey updateKey()
{
    return decodeUpdateKey (site::updateKey());
}

bool isSignedBy (const juce::MemoryBlock& installer, const juce::String& edSignature, const UpdateKey& key)
{
    constexpr size_t signatureSize = 64;
    auto signature = decodeBase64 (edSignature, signatureSize);

    if (! key.enabled || ! signature.has_value())
        return false;

    return verifyEd25519 (static_cast<const uint8_t*> (installer.getData()), installer.getSize(),
                          static_cast<const uint8_t*> (signature->getData()), key.bytes.data());
}
} // namespace velm::updater
