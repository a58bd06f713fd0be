#pragma once

#include "state/AppState.h"
#include "ui/cards/FeatureCard.h"
#include "ui/cards/MegaCard.h"
#include "ui/widgets/FootLink.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/Reveal.h"
#include "ui/widgets/VelmButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace velm::ui
{
/** The download queue's jobs, newest first, each a row with its controls, on one card with
    "Clear finished" and a link to the download folder in its footer. Without jobs the card
    shows a short explanation instead.
*/
class DownloadsView final : public juce::Component, private juce::ChangeListener
{
public:
    class JobRow;

    explicit DownloadsView (AppState& state);
    ~DownloadsView() override;

    /** Re-reads the queue: keeps the rows while the job ids and their order are unchanged,
        otherwise builds them again; updates every row, the empty card and "Clear finished",
        and sizes the page in its parent.
    */
    void refreshJobs();

    /** The page's height for a number of jobs. */
    static int heightFor (int jobCount);

    /** The rows, newest job first. */
    const std::vector<std::unique_ptr<JobRow>>& jobRows() const noexcept { return rows; }

    MegaCard& cardComponent() noexcept { return card; }
    FeatureCard& emptyCardComponent() noexcept { return emptyCard; }
    VelmButton& clearButton() noexcept { return clearFinished; }
    FootLink& folderLink() noexcept { return showFolder; }

    /** The entrance animation, started each time the page is made visible. */
    Reveal& entrance() noexcept { return reveal; }

    void resized() override;
    void visibilityChanged() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void layOutCard();
    void layOutFooter (int cardWidth, int cardHeight);

    AppState& state;
    MegaCard card { true };
    Label caption { "Downloads and installs" };
    FeatureCard emptyCard;
    std::vector<std::unique_ptr<JobRow>> rows;
    VelmButton clearFinished { "Clear finished", VelmButton::Style::Secondary };
    FootLink showFolder;
    Reveal reveal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadsView)
};
} // namespace velm::ui
