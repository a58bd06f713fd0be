#pragma once

#include "installs/DownloadJob.h"

namespace velm
{
/** A size in megabytes (bytes ÷ 1048576) followed by " MB": one decimal below 10 MB
    ("1.0 MB"), above that up to six significant digits without trailing zeros
    ("150.371 MB", "2048 MB").
*/
juce::String formatMegabytes (juce::int64 bytes);

/** The line under a job's name. While downloading: the whole percentage, "%  ", the
    downloaded and total sizes ("20%  1.0 MB of 5.0 MB"), and, while data arrives, two
    spaces and the speed with one decimal ("  2.5 MB/s"). In every other state the job's
    status text.
*/
juce::String jobStatusLine (const DownloadJob& job);

/** True for the states whose row shows a progress bar: waiting, downloading, paused and checking. */
bool showsProgressBar (DownloadJob::State state);

/** The filled part of a job's bar, 0..1: all of it while checking, else the downloaded
    share of the total (0 when the total is unknown).
*/
float progressFraction (const DownloadJob& job);
} // namespace velm
