/*
 * Turns a download job's numbers and state into the text and bar fraction shown for it, without
 * changing the job.
 */
#include "installs/JobText.h"

namespace velm
{
namespace
{
constexpr double bytesPerMegabyte = 1048576.0;
// Ten times 1048576. One byte less still takes the one-decimal form and reads "10.0 MB", while
// this value reads "10 MB".
constexpr juce::int64 wholeMegabytesFrom = 10485760;

double downloadedShare (const DownloadJob& job)
{
    // An unknown total counts as no progress and avoids a division by zero.
    if (job.totalBytes < 1)
        return 0.0;

    return (double) job.downloadedBytes / (double) job.totalBytes;
}
} // namespace

juce::String formatMegabytes (juce::int64 bytes)
{
    auto megabytes = (double) bytes / bytesPerMegabyte;
    // Zero decimal places selects the stream's general format: six significant digits.
    auto number = bytes < wholeMegabytesFrom ? juce::String (megabytes, 1) : juce::String (megabytes, 0);
    return number + " MB";
}

juce::String jobStatusLine (const DownloadJob& job)
{
    if (job.state != DownloadJob::State::Downloading)
        return job.statusText;

    // The percentage is rounded, so 99.6 per cent already reads "100%" while bytes are still
    // lacking.
    auto line = juce::String (juce::roundToInt (downloadedShare (job) * 100.0)) + "%  "
                + formatMegabytes (job.downloadedBytes) + " of " + formatMegabytes (job.totalBytes);

    if (job.bytesPerSecond > 0.0)
        line << "  " << juce::String (job.bytesPerSecond / bytesPerMegabyte, 1) << " MB/s";

    return line;
}

bool showsProgressBar (DownloadJob::State state)
{
    using State = DownloadJob::State;
    return state == State::Waiting || state == State::Downloading || state == State::Paused
           || state == State::Checking;
}

float progressFraction (const DownloadJob& job)
{
    // The bar is full here whatever downloadedBytes says, since the transfer is over.
    if (job.state == DownloadJob::State::Checking)
        return 1.0f;

    // A file that grew past the catalogue's size still fills the bar only once.
    return (float) juce::jlimit (0.0, 1.0, downloadedShare (job));
}
} // namespace velm
