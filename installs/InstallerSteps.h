#pragma once

#include "installs/DownloadQueue.h"
#include "model/Settings.h"
#include "net/AuthSession.h"

namespace velm
{
/** The waits and limits of the three steps; the defaults are the shipped values. */
struct InstallerTimings
{
    int connectionTimeoutMs = 30000;
    int redirectsFollowed = 5;
    int progressIntervalMs = 400;
    int installerWaitSliceMs = 250;
    int detectionPolls = 60;
    int detectionPollMs = 500;
};

/** The real steps of a download job: transfer, verification and installer run. */
DownloadQueue::Steps installerSteps (AuthSession& auth, Settings& settings, InstallerTimings timings = {});

/** The download folder: an absolute "download_dir", otherwise the data folder's "Downloads". */
juce::File downloadFolder (const Settings::Values& settings);

/** The installer's file name in the download folder, made legal and kept inside it. */
juce::String installerFileName (const PlatformBuild& build);
} // namespace velm
