#pragma once

#include "model/Manifest.h"

#include <juce_core/juce_core.h>

#include <map>

namespace velm
{
/** One plug-in format of a product as found (or not) on this machine. */
struct InstalledFormat
{
    juce::String format;
    juce::String path;      ///< the path found, the catalogue path when not found, "" for entry-made formats
    juce::String version;   ///< "" when not found or the file carries no version
    bool found = false;
};

/** What detection found for one product. */
struct Installation
{
    std::vector<InstalledFormat> formats;
    juce::String registryVersion;   ///< highest uninstall-entry version of the build's pkg ids
    bool hasUninstaller = false;
};

/** Installations by product slug, ordered by slug. A product missing here is not installed. */
using InstallationMap = std::map<juce::String, Installation>;

/** Where detection looks, so tests can point it at fixtures. */
struct DetectionPlaces
{
    juce::File profileFolder;
    juce::Array<juce::File> uninstallFolders;   ///< tried in order: machine, then user

    /** The user's home and the system's entry folders. */
    static DetectionPlaces current();
};

/** The "DisplayVersion" of an uninstall entry file's bytes (a JSON object): a string gives
    its text, an integer its decimal text, anything else "".
*/
juce::String entryDisplayVersion (const juce::MemoryBlock& entry);

/** The "DisplayVersion" of the uninstall entry "<pkgId>_is1.json", machine folder first, then
    the user's: a string gives its text, an integer its decimal text, anything else "".
    The first folder whose value is not empty wins; the value comes back trimmed.
    Identifiers that would leave the folder are ignored.
*/
juce::String uninstallDisplayVersion (const juce::String& pkgId, const DetectionPlaces& places = DetectionPlaces::current());

/** Looks at the machine for the build's bundles, uninstaller and uninstall entries.
    Blocking: call it off the message thread, with a copy of the build.
*/
Installation detectInstallation (const PlatformBuild& build, const DetectionPlaces& places = DetectionPlaces::current());

/** The lowest version among found formats that have one; "" when none. */
juce::String lowestInstalledVersion (const Installation& installation);

/** True when some found format with a version is older than `version`; false for "". */
bool hasFormatOlderThan (const Installation& installation, const juce::String& version);

/** True when detection has anything to look for in the build: a bundle or a pkg id. */
bool isDetectable (const PlatformBuild& build);
} // namespace velm
