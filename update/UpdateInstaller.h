#pragma once

#include "update/Release.h"
#include "update/ReleaseSignature.h"

#include <juce_core/juce_core.h>

namespace velm::updater
{
/** The largest installer that is downloaded: 128 MiB. */
inline constexpr juce::int64 maxInstallerBytes = 134217728;

/** The unattended switches the installer is started with, one argument each. */
juce::StringArray installerSwitches();

/** Where a downloaded installer ended up, or why it did not. */
struct DownloadOutcome
{
    /** The saved installer; meaningful only without an error. */
    juce::File installer;

    /** The sentence shown to the user; empty on success. */
    juce::String error;
};

/** The rules of one download. */
struct DownloadOptions
{
    int connectTimeoutMs = 30000;
    int maxRedirects = 2;
};

/** "Orvo-Velm-" + version + the platform's suffix, as one legal file name. */
juce::String installerFileName (const juce::String& version);

/** Downloads the release's installer and keeps it only when it came from the site, has
    exactly `length` bytes, matches `sha256` when one is published and is signed with `key`.
    Then clears the old installers from `folder` and saves it there, executable by the user,
    through a temporary file. Blocks: call it from a background thread.
*/
DownloadOutcome downloadInstaller (const Release& release, const UpdateKey& key, const juce::File& folder,
                                   DownloadOptions options = {});

/** Starts the saved installer with the unattended switches, detached in a process group of
    its own so that it outlives the program. False when it could not be started.
*/
bool startInstaller (const juce::File& installer);
} // namespace velm::updater
