#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace velm
{
/** Small named secrets (the session's tokens, the cached library).

    Where they live is chosen once at start-up (chooseStore): the desktop's keyring when a
    Secret Service answers on the session bus, one item per secret in its default
    collection; otherwise a file per secret below the "secrets" folder, encrypted for the
    current user and replaced atomically. Until a choice is made, the files are used.
    Every failure is soft (false or nothing); any thread may call.
*/
struct SecretStore
{
    /** How long the keyring may take. Unlocking a locked keyring waits for its user. */
    struct KeyringWaits
    {
        /** For a Secret Service to answer at start-up; after that the files are used. */
        int connectMs = 5000;

        /** For one read, write or removal, an unlock prompt included; after that it fails. */
        int answerMs = 20000;
    };

    struct Choice
    {
        bool keyring = false;

        /** Secrets moved from files into the keyring by this choice. */
        int moved = 0;

        /** Secrets whose move failed or, with the keyring locked, was not tried; their files
            stay, are read from there, and the next start tries again.
        */
        int keptInFiles = 0;

        /** Which store, for the start-up log line "Keychain: ...". */
        juce::String description;
    };

    /** Chooses the store for the rest of the run. With the keyring, every secret found in a
        file is moved into it: its file is deleted only once the keyring gives the secret
        back, so a move that fails half-way loses nothing. A locked keyring is left alone
        until a later start.
    */
    static Choice chooseStore (KeyringWaits waits);

    /** chooseStore with the usual waits. */
    static Choice chooseStore();

    /** Back to the files for every secret, leaving the keyring alone. */
    static void useFiles();

    /** The file of a secret: lower-case hex of appIdentifier, 0x1F and the name, + ".bin".
        Empty when the secrets folder cannot be made.
    */
    static juce::String secretPath (const juce::String& name);

    static bool writeSecret (const juce::String& name, const juce::MemoryBlock& plaintext);

    /** The plaintext; nothing when the secret is missing, unreadable or not ours. With the
        keyring, a secret whose move has not happened yet is still read from its file.
    */
    static std::optional<juce::MemoryBlock> readSecret (const juce::String& name);

    /** True when the secret is gone afterwards from the keyring and from the files, also
        when it never existed.
    */
    static bool removeSecret (const juce::String& name);

    /** The part of secretPath's file name before ".bin". */
    static juce::String fileStem (const juce::String& name);

    /** What a keyring manager shows for the secret's item, for example "Orvo Velm: session". */
    static juce::String keyringLabel (const juce::String& name);
};
} // namespace velm
