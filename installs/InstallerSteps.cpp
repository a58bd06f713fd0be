/*
 * Binds the three steps of a download job to the session and settings they use, and decides where
 * an installer is saved and under what name.
 */
#include "installs/InstallerSteps.h"

#include "installs/InstallerRun.h"
#include "installs/InstallerTransfer.h"
#include "installs/InstallerVerification.h"
#include "storage/AppPaths.h"

namespace velm
{
DownloadQueue::Steps installerSteps (AuthSession& auth, Settings& settings, InstallerTimings timings)
{
    // auth and settings are captured by reference, so both must outlive the returned steps. Each
    // snapshot is taken when its step starts, so a setting changed during the transfer counts for
    // the installer run.
    return {
        [&auth, &settings, timings] (DownloadQueue& queue, int id)
        { return transferInstaller (queue, id, auth, settings.snapshot(), timings); },
        [] (DownloadQueue& queue, int id) { return verifyInstaller (queue, id); },
        [&settings, timings] (DownloadQueue& queue, int id) { runInstaller (queue, id, settings.snapshot(), timings); },
    };
}

juce::File downloadFolder (const Settings::Values& settings)
{
    // An empty or relative path falls through to the default folder.
    if (settings.downloadDir.startsWithChar ('/'))
        return juce::File (settings.downloadDir);

    return AppPaths::downloadsFolder();
}

juce::String installerFileName (const PlatformBuild& build)
{
    auto name = juce::File::createLegalFileName (build.filename);

    // "." and ".." are legal names that would point at the folder itself or its parent.
    if (name.isEmpty() || name.containsOnly ("."))
        return "installer";

    return name;
}
} // namespace velm
