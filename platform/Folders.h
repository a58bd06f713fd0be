#pragma once

#include <juce_core/juce_core.h>

namespace velm::platform
{
/** The user's home folder: $HOME, else the password database's entry. */
juce::File userHome();

/** $XDG_DATA_HOME when it is an absolute path, else ~/.local/share. Read anew on each call. */
juce::File userDataHome();

/** The program's per-user data folder: userDataHome() + "Orvonic/Orvo Velm". Not created here. */
juce::File appDataFolder();

/** The folder of the secret files, created (with its parents) readable by the user only.
    Returns an empty File when it cannot be created or is not private to the user.
*/
juce::File secretsFolder();

/** A private (0700) folder for the single-instance socket: $XDG_RUNTIME_DIR + "orvo-velm",
    or the data folder's "run" child when there is no runtime folder.
*/
juce::File runtimeFolder();

/** Where installers leave their uninstall entries ("<pkgId>_is1.json"), in the order they are
    read: the machine's folder /var/lib/orvonic/uninstall, then the user's
    userDataHome() + "Orvonic/uninstall".
*/
juce::Array<juce::File> uninstallEntryFolders();

/** Creates a folder and its missing parents, each new level with the given mode, then
    takes from the folder itself any permission beyond that mode (adding none, so a folder
    made read-only stays so). True when it exists afterwards, belongs to the user and is
    not a symbolic link.
*/
bool createPrivateFolder (const juce::File& folder, int mode = 0700);
} // namespace velm::platform
