#pragma once

#include "installs/DownloadJob.h"
#include "state/DownloadControls.h"
#include "ui/downloads/DownloadsView.h"

namespace velm::ui
{
/** One job of the queue: artwork, name and version, the progress or status line, a thin
    progress bar and up to two buttons for what the job's state allows. Buffered to an
    image and repainted only when update() hands it the job again.
*/
class DownloadsView::JobRow final : public juce::Component
{
public:
    JobRow (AppState& state, int jobId);

    int jobId() const noexcept { return id; }
    const DownloadJob& job() const noexcept { return current; }

    /** Copies the job, sets both buttons for its state, lays out and repaints. */
    void update (const DownloadJob& job);

    VelmButton& actionButton() noexcept { return action; }
    VelmButton& cancelButton() noexcept { return cancel; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void setButton (VelmButton& button, const JobButton& wanted);

    AppState& state;
    const int id;
    DownloadJob current;
    VelmButton action { {}, VelmButton::Style::Secondary };
    VelmButton cancel { {}, VelmButton::Style::Secondary };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (JobRow)
};
} // namespace velm::ui
