#pragma once

#include "state/AppState.h"

namespace velm
{
/** What a button beside a download job does. */
enum class JobControl
{
    None,
    Pause,
    Resume,
    ConfirmUnsigned,
    InstallAgain,
    Retry,
    Cancel
};

/** One button beside a job: shown exactly when its text is not empty. */
struct JobButton
{
    juce::String text;
    bool primary = false;
    JobControl control = JobControl::None;

    bool isShown() const { return text.isNotEmpty(); }
};

/** The two buttons a job's state calls for: the action and, right of it, the cancel button. */
struct JobButtons
{
    JobButton action, cancel;
};

/** Pause and Cancel while waiting or downloading; Resume or "Install anyway" with Cancel;
    Retry with Remove for a failure; "Install again" for an installer that closed early;
    nothing while checking, installing, once installed or cancelled.
*/
JobButtons jobButtons (const DownloadJob& job);

/** Carries out the control on the job through the queue, or, for "Install again", through
    the state's primary action for the job's product.
*/
void performJobControl (AppState& state, const DownloadJob& job, JobControl control);

/** The folder downloads go to: the "download_dir" setting when it is an absolute path,
    else the data folder's "Downloads".
*/
juce::File currentDownloadFolder (const AppState& state);

/** Creates the download folder when missing and shows it in the file manager. When it
    cannot be created the state's notice says so and nothing is opened.
*/
void showDownloadFolder (AppState& state);
} // namespace velm
