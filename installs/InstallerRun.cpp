#include "installs/InstallerRun.h"

#include "installs/Detection.h"
#include "installs/InstallerVerification.h"
#include "installs/Versions.h"
#include "platform/AtomicFile.h"
#include "platform/FileModes.h"
#include "platform/Process.h"

namespace velm
{
namespace
{
using State = DownloadJob::State;

// Waits for the installer in slices so a quit is noticed; true when it exited with 0.
bool waitForInstaller (platform::SpawnedProcess* process, DownloadQueue& queue, const InstallerTimings& timings)
{
    if (process == nullptr)
        return false;

    while (! process->waitForExit (timings.installerWaitSliceMs))
        if (queue.shouldStop())
            return false;

    return process->getExitCode() == 0;
}
} // namespace

bool isInstalledAsBuilt (const PlatformBuild& build)
{
    auto installation = detectInstallation (build);
    auto anyFound = false;

    for (auto& format : installation.formats)
    {
        if (! format.found)
            continue;

        anyFound = true;

        if (build.version.isNotEmpty() && format.version.isNotEmpty() && compareVersions (format.version, build.version) < 0)
            return false;
    }

    return anyFound;
}

void runInstaller (DownloadQueue& queue, int id, const Settings::Values& settings, const InstallerTimings& timings)
{
    auto job = queue.job (id);

    if (! job)
        return;

    // The last point at which a pause or cancel stops the job: past it the installer runs.
    if (! queue.advance (id, { State::Checking }, State::Installing, "Finish the steps in the installer window"))
        return;

    juce::File installer (job->filePath);
    juce::Logger::writeToLog ("download " + juce::String (id) + ": installer started, " + installer.getFileName());

    // What runs is the copy made while the bytes were checked against the catalogue, never the
    // file in the download folder; it gets no arguments from the site.
    auto verified = verifiedCopyOf (job->build);
    platform::makeExecutableByUser (verified);
    auto process = platform::SpawnedProcess::start (verified.getFullPathName(), {}, { true });
    auto clean = waitForInstaller (process.get(), queue, timings);
    platform::removeFileIfPresent (verified);

    auto installed = isInstalledAsBuilt (job->build);

    for (int poll = 0; ! installed && poll < timings.detectionPolls && ! queue.shouldStop(); ++poll)
    {
        juce::Thread::sleep (timings.detectionPollMs);
        installed = isInstalledAsBuilt (job->build);
    }

    juce::Logger::writeToLog ("download " + juce::String (id) + ": installer "
                              + (clean ? "exited 0" : "did not exit cleanly") + ", "
                              + (installed ? "installed" : "not found installed afterwards"));

    if (installed && ! settings.keepInstallers)
        installer.deleteFile();

    auto version = job->build.version;
    queue.apply (id, [installed, version] (DownloadJob& j)
    {
        if (j.state != State::Installing)
            return;

        j.state = State::Finished;
        j.installed = installed;
        j.statusText = installed ? "Installed " + version
                                 : juce::String ("Installer closed before finishing. The download is kept, so installing again is instant.");
    });

    if (queue.onInstallFinished)
        queue.onInstallFinished (job->slug);
}
} // namespace velm
