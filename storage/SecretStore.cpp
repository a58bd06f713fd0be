/*
 * Stores, reads and removes secrets by name, in the keyring when one is chosen and in encrypted
 * files otherwise. chooseStore moves the files' secrets first and publishes the keyring
 * afterwards, so other calls keep using the files until the move is over. The chosen keyring is
 * the one piece of shared state; each operation takes its own reference to it and then works
 * without the lock.
 */
#include "storage/SecretStore.h"

#include "site/SiteConstants.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/Keyring.h"
#include "platform/PlatformNames.h"
#include "platform/SecretCipher.h"

#include <algorithm>
#include <memory>
#include <mutex>

namespace velm
{
namespace
{
// Guards the pointer only, not the keyring calls, which may wait seconds for a prompt.
std::mutex keyringLock;
std::shared_ptr<platform::Keyring> chosenKeyring;

// The returned copy keeps the keyring alive for the caller even if useFiles drops it meanwhile.
std::shared_ptr<platform::Keyring> currentKeyring()
{
    std::lock_guard<std::mutex> lock (keyringLock);
    return chosenKeyring;
}

// These two attributes identify an item, so store, lookup and remove must all build them here.
// Changing either one leaves existing items unfound.
platform::Keyring::Attributes attributesFor (const juce::String& name)
{
    return { { "application", site::appIdentifier() }, { "name", name } };
}

void wipe (juce::MemoryBlock& block)
{
    platform::wipeMemory (block.getData(), block.getSize());
}

bool writeFile (const juce::String& name, const juce::MemoryBlock& plaintext)
{
    auto path = SecretStore::secretPath (name);

    if (path.isEmpty())
        return false;

    auto blob = platform::protectSecret (plaintext);

    if (! blob)
        return false;

    // Mode 0600 lets only the owning user read and write the file.
    auto written = platform::replaceFileAtomically (juce::File (path), *blob, 0600);
    wipe (*blob);
    return written;
}

std::optional<juce::MemoryBlock> readFile (const juce::File& file)
{
    juce::MemoryBlock blob;

    // An empty file counts as missing and is not handed to the decryption.
    if (! file.existsAsFile() || ! file.loadFileAsData (blob) || blob.isEmpty())
        return std::nullopt;

    return platform::unprotectSecret (blob);
}

std::optional<juce::MemoryBlock> readFile (const juce::String& name)
{
    auto path = SecretStore::secretPath (name);

    if (path.isEmpty())
        return std::nullopt;

    return readFile (juce::File (path));
}

bool removeFile (const juce::String& name)
{
    auto path = SecretStore::secretPath (name);

    if (path.isEmpty())
        return false;

    return platform::removeFileIfPresent (juce::File (path));
}

/** The name of the secret a file of ours holds; nothing for any other file. */
std::optional<juce::String> nameOfFile (const juce::File& file)
{
    const auto stem = file.getFileNameWithoutExtension();
    const auto prefix = SecretStore::fileStem ({});

    // The prefix is the hex of the application identifier and 0x1F. A stem equal to it has no name
    // behind it and is refused.
    if (! file.hasFileExtension ("bin") || ! stem.startsWith (prefix) || stem.length() == prefix.length()
        || ! stem.containsOnly ("0123456789abcdef"))
        return std::nullopt;

    juce::MemoryBlock bytes;
    bytes.loadFromHexString (stem.substring (prefix.length()));
    auto name = juce::String::fromUTF8 (static_cast<const char*> (bytes.getData()), (int) bytes.getSize());

    // Encoding the name again must give the same stem. This refuses tails that do not decode
    // cleanly, such as an odd number of hex digits or bytes that are not valid UTF-8.
    if (SecretStore::fileStem (name) != stem)
        return std::nullopt;

    return name;
}

struct Moves
{
    int moved = 0;
    int kept = 0;
};

// A file is deleted only once the keyring hands its secret back unchanged. Files this user
// cannot decrypt read as missing anyway and are left as they are. A locked keyring is not
// asked: the move is no reason to prompt, and the files are read meanwhile.
Moves moveFilesInto (platform::Keyring& keyring, bool keyringLocked)
{
    Moves moves;
    auto folder = platform::secretsFolder();

    if (folder == juce::File())
        return moves;

    auto files = folder.findChildFiles (juce::File::findFiles, false, "*.bin");
    // Sorting gives a fixed order, whatever order the file system lists.
    std::sort (files.begin(), files.end());

    for (auto& file : files)
    {
        auto name = nameOfFile (file);

        if (! name)
            continue;

        auto plaintext = readFile (file);

        if (! plaintext)
            continue;

        // Tested after decrypting, so that kept counts only secrets this user can read, not
        // foreign or damaged files.
        if (keyringLocked)
        {
            wipe (*plaintext);
            ++moves.kept;
            continue;
        }

        auto attributes = attributesFor (*name);
        auto held = false;

        if (keyring.store (attributes, SecretStore::keyringLabel (*name), *plaintext))
        {
            if (auto back = keyring.lookup (attributes))
            {
                // A successful store is not enough: the bytes read back must match before the file
                // may go.
                held = *back == *plaintext;
                wipe (*back);
            }
        }

        wipe (*plaintext);

        // When the secret is held but its file cannot be deleted, it counts as kept, and the next
        // start moves it again.
        if (held && platform::removeFileIfPresent (file))
            ++moves.moved;
        else
            ++moves.kept;
    }

    return moves;
}

juce::String countOfSecrets (int count)
{
    return juce::String (count) + (count == 1 ? " secret" : " secrets");
}
} // namespace

SecretStore::Choice SecretStore::chooseStore (KeyringWaits waits)
{
    // A repeated choice starts from the files too, so a failed connection leaves no earlier
    // keyring in use.
    useFiles();
    Choice choice;
    std::shared_ptr<platform::Keyring> keyring = platform::Keyring::connect (waits.connectMs, waits.answerMs);

    if (keyring == nullptr)
    {
        choice.description = platform::names::secretStoreDescription;
        return choice;
    }

    const auto locked = keyring->isLocked();
    auto moves = moveFilesInto (*keyring, locked);

    {
        std::lock_guard<std::mutex> lock (keyringLock);
        chosenKeyring = keyring;
    }

    choice.keyring = true;
    choice.moved = moves.moved;
    choice.keptInFiles = moves.kept;
    choice.description = platform::names::keyringStoreDescription;

    // With 2 moved and 1 kept by an unlocked keyring, the description ends in ", moved 2 secrets
    // from files, 1 secret left in files, the keyring did not take them".
    if (moves.moved > 0)
        choice.description << ", moved " << countOfSecrets (moves.moved) << " from files";

    if (moves.kept > 0)
        choice.description << ", " << countOfSecrets (moves.kept) << " left in files"
                           << (locked ? ", the keyring is locked" : ", the keyring did not take them");

    return choice;
}

SecretStore::Choice SecretStore::chooseStore()
{
    return chooseStore (KeyringWaits {});
}

void SecretStore::useFiles()
{
    std::shared_ptr<platform::Keyring> previous;

    {
        std::lock_guard<std::mutex> lock (keyringLock);
        // The swap takes the keyring out under the lock, and previous releases it after the lock
        // is gone, so a slow disconnect holds up no other thread.
        previous.swap (chosenKeyring);
    }
}

juce::String SecretStore::fileStem (const juce::String& name)
{
    juce::MemoryBlock bytes;
    bytes.append (site::appIdentifier().toRawUTF8(), site::appIdentifier().getNumBytesAsUTF8());
    // The separator keeps identifier and name apart. The name "tokens" adds 746f6b656e73 after the
    // 1f.
    bytes.append ("\x1f", 1);
    bytes.append (name.toRawUTF8(), name.getNumBytesAsUTF8());
    return juce::String::toHexString (bytes.getData(), (int) bytes.getSize(), 0);
}

juce::String SecretStore::keyringLabel (const juce::String& name)
{
    return juce::String (identity::applicationName) + ": " + (name == "tokens" ? juce::String ("session") : name);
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
    if (auto keyring = currentKeyring())
    {
        // A keyring that refuses makes the write fail. It does not fall back to a file, which a
        // later read would miss while the keyring still held an older value.
        if (! keyring->store (attributesFor (name), keyringLabel (name), plaintext))
            return false;

        // A file left by a move that failed holds an older value now.
        removeFile (name);
        return true;
    }

    return writeFile (name, plaintext);
}

std::optional<juce::MemoryBlock> SecretStore::readSecret (const juce::String& name)
{
    // A failed lookup falls through to the file, which covers secrets that were kept back by the
    // move.
    if (auto keyring = currentKeyring())
        if (auto secret = keyring->lookup (attributesFor (name)))
            return secret;

    return readFile (name);
}

bool SecretStore::removeSecret (const juce::String& name)
{
    // Runs before the keyring is asked, so the file is deleted even when the keyring's removal
    // fails; the result is true only if both succeed.
    auto fileGone = removeFile (name);

    if (auto keyring = currentKeyring())
        return keyring->remove (attributesFor (name)) && fileGone;

    return fileGone;
}
} // namespace velm
