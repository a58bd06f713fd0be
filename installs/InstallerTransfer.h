#pragma once

#include "installs/InstallerSteps.h"

namespace velm
{
/** The first step of a job: asks the site for a signed link, checks the site still describes
    the catalogue's build, and fetches the installer into the download folder through a
    ".part" file, resuming where it can. True when the complete file is under its final name.
*/
bool transferInstaller (DownloadQueue& queue, int id, AuthSession& auth, const Settings::Values& settings,
                        const InstallerTimings& timings);
} // namespace velm
