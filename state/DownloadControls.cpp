/*
 * Turns a download job's state into at most two buttons and carries out the one that is pressed.
 * The control stored in a button is what performJobControl() later switches on, so a new kind of
 * button needs a case there too. The folder functions take a fresh settings snapshot on each call,
 * so a changed setting counts at once.
 */
#include "state/DownloadControls.h"

#include "installs/InstallerSteps.h"
#include "site/Links.h"

namespace velm
{
JobButtons jobButtons (const DownloadJob& job)
{
    using State = DownloadJob::State;
    const JobButton cancel { "Cancel", false, JobControl::Cancel };

    switch (job.state)
    {
        case State::Waiting:
        case State::Downloading: return { { "Pause", false, JobControl::Pause }, cancel };
        case State::Paused: return { { "Resume", true, JobControl::Resume }, cancel };
        case State::AwaitingConfirmation: return { { "Install anyway", true, JobControl::ConfirmUnsigned }, cancel };
        // `installed` tells two finished jobs apart: true gives two default buttons, which stay
        // hidden because their text is empty; false gives one action and an empty cancel button.
        case State::Finished:
            if (job.installed)
                return {};

            return { { "Install again", true, JobControl::InstallAgain }, {} };
        // Cancelling a failed job turns it Cancelled, which "Clear finished" then removes.
        case State::Failed: return { { "Retry", true, JobControl::Retry }, { "Remove", false, JobControl::Cancel } };
        case State::Checking:
        case State::Installing:
        case State::Cancelled: break;
    }

    return {};
}

void performJobControl (AppState& state, const DownloadJob& job, JobControl control)
{
    auto& queue = state.downloads;

    switch (control)
    {
        case JobControl::Pause: queue.pause (job.id); break;
        case JobControl::Resume: queue.resume (job.id); break;
        case JobControl::ConfirmUnsigned: queue.confirmUnsigned (job.id); break;
        // Goes by the product's slug, not the job's id: the product's primary action decides what
        // happens, not the queue entry.
        case JobControl::InstallAgain: state.performPrimaryAction (job.slug); break;
        case JobControl::Retry: queue.retry (job.id); break;
        case JobControl::Cancel: queue.cancel (job.id); break;
        case JobControl::None: break;
    }
}

juce::File currentDownloadFolder (const AppState& state)
{
    return downloadFolder (state.settings.snapshot());
}

void showDownloadFolder (AppState& state)
{
    auto folder = currentDownloadFolder (state);

    // An existing folder counts as success here, so only a real failure takes this path.
    if (folder.createDirectory().failed())
    {
        if (state.onNotice)
            state.onNotice ("Download folder missing",
                            "Orvo Velm cannot create " + folder.getFullPathName()
                                + ". Choose another download folder in Settings.");
        return;
    }

    revealInExplorer (folder.getFullPathName());
}
} // namespace velm
