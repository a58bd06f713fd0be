/*
 * Finds out which formats of a product are on this machine and at what version, from two sources:
 * plug-in files at the catalogue's paths, and JSON uninstall entries named after the build's pkg
 * ids. detectInstallation looks at the files first and the entries second, and turns entries into
 * formats only when no bundle has produced one. The version helpers at the end work on the
 * finished Installation alone.
 */
#include "installs/Detection.h"

#include "installs/PluginFileVersion.h"
#include "installs/Versions.h"
#include "net/JsonText.h"
#include "platform/Folders.h"

namespace velm
{
namespace
{
constexpr juce::int64 largestEntryFile = 1024 * 1024;

bool isSafeEntryName (const juce::String& pkgId)
{
    return pkgId.isNotEmpty() && pkgId != "." && pkgId != ".." && ! pkgId.containsAnyOf ("/\\")
           && ! pkgId.containsChar (0);
}

juce::String entryValue (const juce::File& entry)
{
    // The size is checked before loading, so an oversized file never reaches memory; one of
    // exactly 1048576 bytes is still read.
    if (! entry.existsAsFile() || entry.getSize() > largestEntryFile)
        return {};

    juce::MemoryBlock bytes;
    return entry.loadFileAsData (bytes) ? entryDisplayVersion (bytes) : juce::String();
}

// A catalogue path taken as a file: "~" is the home folder, a relative path hangs off the
// working folder as juce::File would make it.
juce::File asFile (const juce::String& path)
{
    // Resolved as a relative path, an empty one would name the working folder, which exists and
    // would count as found.
    if (path.isEmpty())
        return {};

    if (path.startsWithChar ('/') || path.startsWithChar ('~'))
        return juce::File (path);

    return juce::File::getCurrentWorkingDirectory().getChildFile (path);
}
} // namespace

juce::String entryDisplayVersion (const juce::MemoryBlock& entry)
{
    auto parsed = parseJsonBytes (entry);
    auto* object = parsed.getDynamicObject();

    if (object == nullptr)
        return {};

    auto value = object->getProperty ("DisplayVersion");

    if (value.isString())
        return value.toString();

    // Doubles and booleans fall through to the empty result: 12 gives "12", 1.5 gives "".
    if (value.isInt() || value.isInt64())
        return juce::String ((juce::int64) value);

    return {};
}

DetectionPlaces DetectionPlaces::current()
{
    return { platform::userHome(), platform::uninstallEntryFolders() };
}

juce::String uninstallDisplayVersion (const juce::String& pkgId, const DetectionPlaces& places)
{
    if (! isSafeEntryName (pkgId))
        return {};

    // Folders are not compared with each other: an earlier folder's value wins even when a later
    // one holds a higher version.
    for (auto& folder : places.uninstallFolders)
    {
        auto value = entryValue (folder.getChildFile (pkgId + "_is1.json"));

        if (value.isNotEmpty())
            return value.trim();
    }

    return {};
}

Installation detectInstallation (const PlatformBuild& build, const DetectionPlaces& places)
{
    Installation installation;
    auto profile = places.profileFolder.getFullPathName();

    for (auto& bundle : build.bundles)
    {
        if (bundle.path.isEmpty())
            continue;

        if (bundle.format == "Uninstaller")
        {
            if (! installation.hasUninstaller)
                installation.hasUninstaller = asFile (bundle.path).exists();

            continue;
        }

        InstalledFormat entry { bundle.format, bundle.path, {}, false };

        juce::StringArray candidates { bundle.path };

        // With the profile "/home/u", "/Library/Audio/Plug-Ins/X" is also tried as
        // "/home/u/Library/Audio/Plug-Ins/X". The catalogue path comes first, so it is the one
        // reported when both exist.
        if (bundle.path.startsWith ("/Library/Audio/Plug-Ins/"))
            candidates.add (profile + bundle.path);

        for (auto& candidate : candidates)
        {
            auto file = asFile (candidate);

            if (file != juce::File() && file.exists())
            {
                entry.found = true;
                entry.path = candidate;
                entry.version = pluginFileVersion (file.getFullPathName());
                break;
            }
        }

        // A bundle that was not found is still listed, with found false, and its presence keeps
        // the entry fallback below from running.
        installation.formats.push_back (entry);
    }

    for (auto& pkgId : build.pkgIds)
    {
        auto version = uninstallDisplayVersion (pkgId, places);

        // The highest version across the pkg ids is kept; the first one has nothing to be compared
        // with.
        if (version.isNotEmpty()
            && (installation.registryVersion.isEmpty() || compareVersions (version, installation.registryVersion) > 0))
            installation.registryVersion = version;
    }

    if (installation.formats.empty() && installation.registryVersion.isNotEmpty())
    {
        // A copy, because the default name may be added to it.
        auto names = build.formats;

        if (names.isEmpty())
            names.add ("VST3");

        for (auto& name : names)
            installation.formats.push_back ({ name, {}, installation.registryVersion, true });
    }

    return installation;
}

juce::String lowestInstalledVersion (const Installation& installation)
{
    juce::String lowest;

    for (auto& format : installation.formats)
        if (format.found && format.version.isNotEmpty()
            && (lowest.isEmpty() || compareVersions (format.version, lowest) < 0))
            lowest = format.version;

    return lowest;
}

bool hasFormatOlderThan (const Installation& installation, const juce::String& version)
{
    if (version.isEmpty())
        return false;

    // One lagging format is enough, even when the others are current; an equal version is not
    // older.
    for (auto& format : installation.formats)
        if (format.found && format.version.isNotEmpty() && compareVersions (format.version, version) < 0)
            return true;

    return false;
}

bool isDetectable (const PlatformBuild& build)
{
    return ! build.bundles.empty() || ! build.pkgIds.isEmpty();
}
} // namespace velm
