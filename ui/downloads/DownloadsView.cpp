/*
 * Shows the download queue as a page with one card: a caption, a row for each job, or an
 * explanation when there are none, and a footer. A change message or the page becoming visible
 * leads to refreshJobs(), which reads the queue, matches the rows to it and sets visibilities
 * before any layout, because the layout methods read the row count and those visibilities.
 * resized() places the card and then calls layOutCard(), which ends with layOutFooter().
 */
#include "ui/downloads/DownloadsView.h"

#include "site/SiteConstants.h"
#include "state/DownloadControls.h"
#include "ui/downloads/JobRow.h"
#include "ui/look/Fonts.h"

#include <algorithm>
#include <cmath>

namespace velm::ui
{
namespace
{
constexpr int rowPitch = 100;
constexpr int rowHeight = 92;
constexpr int cardTop = 28;
constexpr int maximumCardWidth = 1120;
constexpr int emptyCardHeight = 384;
constexpr int margin = 26;
constexpr int footerHeight = 56;

int cardHeightFor (int jobCount)
{
    // The 134 is both margins (52), the caption with its gap (26) and the footer (56). Three jobs
    // give 434.
    return jobCount == 0 ? emptyCardHeight : rowPitch * jobCount + 134;
}

juce::String emptyBody()
{
    return "Installs and updates you start in your library show up here. Each installer is checked against what "
           + site::siteHost() + " published before it runs.";
}
} // namespace

DownloadsView::DownloadsView (AppState& appState)
    : state (appState), emptyCard (appState.imageCache)
{
    addAndMakeVisible (card);
    card.addAndMakeVisible (caption);
    card.addChildComponent (emptyCard);
    card.addChildComponent (clearFinished);
    card.addAndMakeVisible (showFolder);

    FeatureCard::Content empty;
    empty.eyebrow = "Downloads";
    empty.title = "Nothing downloading";
    empty.body = emptyBody();
    emptyCard.setContent (empty);
    // It only informs: no hand cursor, no lift on hover, clicks go to the page.
    emptyCard.setInterceptsMouseClicks (false, false);

    showFolder.setText ("Show the download folder");
    showFolder.onClick = [this] { showDownloadFolder (state); };
    clearFinished.onClick = [this] { state.downloads.clearFinished(); };

    state.addChangeListener (this);
    refreshJobs();
}

DownloadsView::~DownloadsView()
{
    // The state would otherwise keep calling a view that no longer exists.
    state.removeChangeListener (this);
}

int DownloadsView::heightFor (int jobCount)
{
    // Adds the 28 pixels above the card and leaves 40 below it, so three jobs make a page of 502.
    return cardHeightFor (jobCount) + 68;
}

void DownloadsView::refreshJobs()
{
    auto jobs = state.downloads.jobs();
    std::reverse (jobs.begin(), jobs.end());

    // The sizes are compared first because this form of std::equal reads as many jobs as there are
    // rows.
    auto sameIds = rows.size() == jobs.size()
                   && std::equal (rows.begin(), rows.end(), jobs.begin(),
                                  [] (const std::unique_ptr<JobRow>& row, const DownloadJob& job)
                                  { return row->jobId() == job.id; });

    if (! sameIds)
    {
        rows.clear();

        for (auto& job : jobs)
        {
            rows.push_back (std::make_unique<JobRow> (state, job.id));
            card.addAndMakeVisible (*rows.back());
        }
    }

    // From here rows and jobs have the same length and order, whether the rows were kept or built
    // again.
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i]->update (jobs[i]);

    emptyCard.setVisible (jobs.empty());
    clearFinished.setVisible (std::any_of (jobs.begin(), jobs.end(), [] (const DownloadJob& job)
                                           { return DownloadJob::isTerminal (job.state); }));

    if (auto* parent = getParentComponent())
    {
        // The position is kept, so different bounds mean a different size, for which setBounds has
        // already called resized(). With equal bounds, or no parent yet, resized() is called
        // below, since new rows or a changed footer still need placing.
        auto before = getBounds();
        setBounds (getX(), getY(), parent->getWidth(), heightFor ((int) jobs.size()));

        if (getBounds() != before)
            return; // setBounds laid the page out.
    }

    resized();
}

void DownloadsView::visibilityChanged()
{
    if (! isVisible())
        return;

    // Comes before the pointers are collected, as it may destroy the old rows.
    refreshJobs();

    std::vector<juce::Component*> entering { &caption };

    for (auto& row : rows)
        entering.push_back (row.get());

    if (emptyCard.isVisible())
        entering.push_back (&emptyCard);

    reveal.start (entering);
}

void DownloadsView::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refreshJobs();
}

void DownloadsView::resized()
{
    auto width = getWidth();
    auto cardWidth = juce::jmax (juce::jmin (width - 64, maximumCardWidth), 0);
    card.setBounds ((width - cardWidth) / 2, cardTop, cardWidth, cardHeightFor ((int) rows.size()));
    layOutCard();
}

void DownloadsView::layOutCard()
{
    auto cardWidth = card.getWidth();
    auto cardHeight = card.getHeight();
    auto contentWidth = juce::jmax (cardWidth - 2 * margin, 0);
    // One job makes the card 234 high and leaves 126 here; the caption and its gap take 26, the
    // row and its gap the other 100.
    auto rest = juce::jmax (cardHeight - footerHeight - 2 * margin, 0);
    auto y = margin;

    auto take = [&y, &rest] (int wanted)
    {
        auto taken = juce::jmin (rest, wanted);
        y += taken;
        rest -= taken;
        return taken;
    };

    caption.setBounds (margin, y, contentWidth, juce::jmin (rest, 20));
    take (20);
    take (6);

    if (emptyCard.isVisible())
        emptyCard.setBounds (margin, y, juce::jmin (contentWidth, 520), 240);

    for (auto& row : rows)
    {
        row->setBounds (margin, y, contentWidth, juce::jmin (rest, rowHeight));
        take (rowHeight);
        take (8);
    }

    layOutFooter (cardWidth, cardHeight);
}

void DownloadsView::layOutFooter (int cardWidth, int cardHeight)
{
    // The button gets its room first, at the right end, and the link is cut to what remains. While
    // the button is hidden its slot is 0, so the link may use the whole width.
    auto band = juce::jmin (cardHeight, footerHeight);
    auto bandTop = cardHeight - band;
    auto footerWidth = juce::jmax (cardWidth - 2 * margin, 0);
    auto buttonSlot = 0;

    if (clearFinished.isVisible())
    {
        buttonSlot = juce::jmin (clearFinished.idealWidth() + 6, footerWidth);
        clearFinished.setBounds (margin + footerWidth - buttonSlot, bandTop + (band - 30) / 2, buttonSlot, 30);
    }

    // Rounding up and adding 4 keeps the measured text from being cut by a fraction of a pixel.
    auto linkWidth = (int) std::ceil (textWidth (uiFont (13.0f, FontWeight::SemiBold, 0.0f), showFolder.getText())) + 4;
    showFolder.setBounds (margin, bandTop, juce::jmax (juce::jmin (footerWidth - buttonSlot, linkWidth), 0), band);
}
} // namespace velm::ui
