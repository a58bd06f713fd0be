#pragma once

#include "installs/InstallerSteps.h"

namespace velm
{
/** True when detection finds the build installed: a format is found and none that carries
    a version is older than the build's version (any found format when the build has none).
*/
bool isInstalledAsBuilt (const PlatformBuild& build);

/** The last step of a job: starts the verified installer with no arguments, waits for it,
    then for the plug-in to appear, and records the outcome in the job.
*/
void runInstaller (DownloadQueue& queue, int id, const Settings::Values& settings, const InstallerTimings& timings);
} // namespace velm
