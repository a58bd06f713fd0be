/*
 * Pins down what a DownloadJob looks like to the user: sizes in megabytes, the one-line status,
 * whether the progress bar shows and how far it fills. Each test walks a table of inputs and
 * compares each result with a literal, so the tables record the rounding, clamping and per-state
 * rules. The job tables build their rows through one helper, and the tests share no mutable state.
 */
#include "installs/JobText.h"

#include <gtest/gtest.h>

namespace velm
{
namespace
{
using State = DownloadJob::State;
// Sizes labelled MB are counted in units of 1048576 bytes, not in millions.
constexpr juce::int64 mebibyte = 1048576;

// The status text is the same in every job, so a row expecting it proves the text is passed
// through. Leaving out the speed gives 0.0, which drops the speed from the line.
DownloadJob jobIn (State state, juce::int64 downloaded, juce::int64 total, double bytesPerSecond = 0.0)
{
    DownloadJob job;
    job.state = state;
    job.downloadedBytes = downloaded;
    job.totalBytes = total;
    job.bytesPerSecond = bytesPerSecond;
    job.statusText = "Status of the job";
    return job;
}
} // namespace

TEST (JobText, MegabytesKeepOneDecimalBelowTenThenSixSignificantDigits)
{
    // The format is chosen from the unrounded size: one byte under ten still takes the one-decimal
    // form and rounds up to "10.0 MB", while exactly ten prints "10 MB". Six significant digits
    // turn 1234567 into exponent form.
    const std::pair<juce::int64, const char*> cases[] = {
        { 0, "0.0 MB" },
        { mebibyte, "1.0 MB" },
        { 5 * mebibyte, "5.0 MB" },
        { 10 * mebibyte - 1, "10.0 MB" },
        { 10 * mebibyte, "10 MB" },
        { 157675520, "150.371 MB" }, // 150.37109375 MiB
        { 2048 * mebibyte, "2048 MB" },
        { 1234567 * mebibyte, "1.23457e+06 MB" },
    };

    for (auto& [bytes, text] : cases)
    {
        SCOPED_TRACE (bytes);
        EXPECT_EQ (formatMegabytes (bytes), text);
    }
}

TEST (JobText, DownloadingShowsShareSizesAndSpeedOtherStatesTheirStatus)
{
    // The share is rounded, so 2 of 3 gives 67%, and a zero total gives 0% instead of a division
    // by zero. A speed above zero is shown even when it rounds to 0.0, and it keeps one decimal
    // above ten, unlike sizes.
    const std::pair<DownloadJob, const char*> cases[] = {
        { jobIn (State::Downloading, mebibyte, 5 * mebibyte, 2.5 * mebibyte), "20%  1.0 MB of 5.0 MB  2.5 MB/s" },
        { jobIn (State::Downloading, mebibyte, 5 * mebibyte), "20%  1.0 MB of 5.0 MB" },
        { jobIn (State::Downloading, 0, 0, 1000.0), "0%  0.0 MB of 0.0 MB  0.0 MB/s" },
        { jobIn (State::Downloading, 2 * mebibyte, 3 * mebibyte, 0.04 * mebibyte), "67%  2.0 MB of 3.0 MB  0.0 MB/s" },
        { jobIn (State::Downloading, 150 * mebibyte, 300 * mebibyte, 12.34 * mebibyte),
          "50%  150 MB of 300 MB  12.3 MB/s" },
        { jobIn (State::Waiting, mebibyte, 5 * mebibyte), "Status of the job" },
        { jobIn (State::Paused, mebibyte, 5 * mebibyte, 2.5 * mebibyte), "Status of the job" },
        { jobIn (State::Failed, mebibyte, 5 * mebibyte), "Status of the job" },
    };

    for (auto& [job, line] : cases)
    {
        SCOPED_TRACE (line);
        EXPECT_EQ (jobStatusLine (job), line);
    }
}

TEST (JobText, BarShowsUntilTheCheckAndFillsByShare)
{
    // With a zero total the state decides the fill: Checking is full, Downloading is empty. Shares
    // are clamped, so -1 of 4 gives 0 and 8 of 4 gives 1. The fraction is still computed where the
    // bar is hidden, as Failed at 1 of 4 gives 0.25.
    const std::tuple<DownloadJob, bool, float> cases[] = {
        { jobIn (State::Waiting, 0, 5 * mebibyte), true, 0.0f },
        { jobIn (State::Downloading, mebibyte, 4 * mebibyte), true, 0.25f },
        { jobIn (State::Paused, 3 * mebibyte, 4 * mebibyte), true, 0.75f },
        { jobIn (State::Checking, 0, 0), true, 1.0f },
        { jobIn (State::Downloading, mebibyte, 0), true, 0.0f },
        { jobIn (State::Downloading, -mebibyte, 4 * mebibyte), true, 0.0f },
        { jobIn (State::Downloading, 8 * mebibyte, 4 * mebibyte), true, 1.0f },
        { jobIn (State::AwaitingConfirmation, 4 * mebibyte, 4 * mebibyte), false, 1.0f },
        { jobIn (State::Installing, 4 * mebibyte, 4 * mebibyte), false, 1.0f },
        { jobIn (State::Finished, 4 * mebibyte, 4 * mebibyte), false, 1.0f },
        { jobIn (State::Failed, mebibyte, 4 * mebibyte), false, 0.25f },
        { jobIn (State::Cancelled, 0, 4 * mebibyte), false, 0.0f },
    };

    for (auto& [job, shown, fraction] : cases)
    {
        SCOPED_TRACE ((int) job.state);
        EXPECT_EQ (showsProgressBar (job.state), shown);
        EXPECT_FLOAT_EQ (progressFraction (job), fraction);
    }
}
} // namespace velm
