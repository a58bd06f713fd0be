#include "storage/SecretStore.h"

#include "site/SiteConstants.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/SecretCipher.h"


namespace velm
{
juce::String SecretStore::fileStem (const juce::String& name)
{
    juce::MemoryBlock bytes;
    bytes.append (site::appIdentifier().toRawUTF8(), site::appIdentifier().getNumBytesAsUTF8());
    bytes.append ("\x1f", 1);
    bytes.append (name.toRawUTF8(), name.getNumBytesAsUTF8());
    return juce::String::toHexString (bytes.getData(), (int) bytes.getSize(), 0);
}

juce::String SecretStore::secretPath (const juce::String& name)
{
    auto folder = platform::secretsFolder();

    if (folder == juce::File())
        return {};

    return folder.getChildFile (fileStem (name) + ".bin").getFullPathName();
}

bool SecretStore::writeSecret (const juce::String& name, const juce::MemoryBlock& plaintext)
{
    auto path = secretPath (name);

    if (path.isEmpty())
        return false;

    auto blob = platform::protectSecret (plaintext);

    if (! blob)
        return false;

    auto written = platform::replaceFileAtomically (juce::File (path), *blob, 0600);
    platform::wipeMemory (blob->getData(), blob->getSize());
    return written;
}

std::optional<juce::MemoryBlock> SecretStore::readSecret (const juce::String& name)
{
    auto path = secretPath (name);

    if (path.isEmpty())
        return std::nullopt;

    juce::File file (path);
    juce::MemoryBlock blob;

    if (! file.existsAsFile() || ! file.loadFileAsData (blob) || blob.isEmpty())
        return std::nullopt;

    return platform::unprotectSecret (blob);
}

bool SecretStore::removeSecret (const juce::String& name)
{
    auto path = secretPath (name);

    if (path.isEmpty())
        return false;

    return platform::removeFileIfPresent (juce::File (path));
}
} // namespace velm
