#pragma once

#include <juce_core/juce_core.h>

namespace velm::store
{
/** Where a demo product's installer puts things, all below the user's home. */
struct DemoInstall
{
    juce::String name;          ///< "Velm Verb"
    juce::String version;       ///< written into the plug-in's package note and the uninstall entry
    juce::String pkgId;         ///< the uninstall entry is "<pkgId>_is1.json"
    juce::String bundlePath;    ///< "~/.vst3/Velm Verb.vst3"
    juce::String uninstaller;   ///< "~/.local/share/Orvonic/Velm Verb/uninstall"
};

/** The text of a demo installer: a shell script that puts a VST3 bundle whose inner ELF
    library carries the version into place, writes the uninstall entry in
    $XDG_DATA_HOME/Orvonic/uninstall and an uninstaller that removes all of it again.
*/
juce::String demoInstallerScript (const DemoInstall& install);

/** Writes the installer as an executable file; false when it cannot be written. */
bool writeDemoInstaller (const juce::File& file, const DemoInstall& install);
} // namespace velm::store
