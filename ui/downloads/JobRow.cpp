/*
 * Draws one download job and keeps up to two buttons in step with it. update() is the way in: it
 * copies the job, sets the buttons from jobButtons(), then lays out and repaints. paint() and the
 * button callbacks read that copy, so a row stays as it is until the next update(). The text
 * column and the button area are sized separately from the constants below, which have to agree
 * for the two not to overlap.
 */
#include "ui/downloads/JobRow.h"

#include "installs/JobText.h"
#include "ui/look/ArtworkDecoder.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/look/Surfaces.h"
#include "ui/look/TextLayout.h"

namespace velm::ui
{
namespace
{
using State = DownloadJob::State;

constexpr int sideMargin = 12;
constexpr int buttonArea = 240;
constexpr int buttonHeight = 32;
constexpr int buttonGap = 8;
constexpr int minimumActionWidth = 90;
constexpr float inset = 14.0f;
constexpr float artWidth = 96.0f;
constexpr float artHeight = 62.0f;
// Ten more than buttonArea: in a row 800 wide the text column ends at 536, and the buttons start
// no further left than 548.
constexpr float keptForButtons = 250.0f;

juce::Colour outlineColour (State state)
{
    if (state == State::Failed)
        return Palette::danger.withAlpha ((juce::uint8) 0x59);

    if (state == State::AwaitingConfirmation)
        return Palette::sienna.withAlpha ((juce::uint8) 0x99);

    return Palette::inkStrong.withAlpha ((juce::uint8) 0x12);
}

juce::Colour statusColour (const DownloadJob& job)
{
    if (job.state == State::Failed)
        return Palette::danger;

    // A finished job that is not marked as installed keeps the muted colour.
    if (job.state == State::Finished && job.installed)
        return Palette::sienna;

    return Palette::ink.withAlpha ((juce::uint8) 0x9e);
}

// Expects a fraction from 0 to 1; it is not clamped here, so a larger one would draw past the
// track.
void paintProgressBar (juce::Graphics& g, juce::Rectangle<float> bar, float fraction)
{
    g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x14));
    g.fillRoundedRectangle (bar, 1.5f);

    auto fill = bar.withWidth (bar.getWidth() * fraction);

    // With no width the gradient's two end points would coincide, so nothing but the track is
    // drawn.
    if (fill.getWidth() <= 0.0f)
        return;

    // The gradient spans the filled part, not the track, so its right end is full sienna at any
    // progress. A 200 pixel bar at 0.25 fills 50 pixels and reaches gold at 31.
    juce::ColourGradient gradient (Palette::sienna.withAlpha ((juce::uint8) 0), bar.getTopLeft(), Palette::sienna,
                                   fill.getTopRight(), false);
    gradient.addColour (0.62, Palette::gold);
    g.setGradientFill (gradient);
    g.fillRoundedRectangle (fill, 1.5f);
}
} // namespace

DownloadsView::JobRow::JobRow (AppState& appState, int jobId) : state (appState), id (jobId)
{
    // The row is drawn from a cached image, so changes show after a repaint(), which update() asks
    // for. Both buttons stay hidden until the first update().
    setBufferedToImage (true);
    addChildComponent (action);
    addChildComponent (cancel);
}

void DownloadsView::JobRow::update (const DownloadJob& job)
{
    current = job;

    auto buttons = jobButtons (current);
    setButton (action, buttons.action);
    setButton (cancel, buttons.cancel);

    // Called directly because the row's size has usually not changed, while the buttons'
    // visibility and ideal widths, which the layout reads, may have.
    resized();
    repaint();
}

void DownloadsView::JobRow::setButton (VelmButton& button, const JobButton& wanted)
{
    button.setStyle (wanted.primary ? VelmButton::Style::Primary : VelmButton::Style::Secondary);
    button.setButtonText (wanted.text);
    // The control is captured by value, but current is read at the click, so the job passed on is
    // the one from the latest update().
    button.onClick = [this, control = wanted.control] { performJobControl (state, current, control); };
    button.setVisible (wanted.isShown());
    button.repaint();
}

void DownloadsView::JobRow::resized()
{
    auto h = getHeight();
    // Buttons are placed from the right, cancel first. In a row 800 wide a cancel button with an
    // ideal width of 74 becomes 80 and spans 708 to 788, which leaves the action 152 pixels ending
    // at 700.
    auto area = juce::jmin (buttonArea, juce::jmax (getWidth() - 2 * sideMargin, 0));
    auto right = getWidth() - sideMargin;
    // Eight pixels above the middle: in a row 92 high the buttons cover 22 to 54, clear of the
    // progress bar at 80.
    auto top = (h - buttonHeight) / 2 - 8;

    if (cancel.isVisible())
    {
        auto width = juce::jmin (cancel.idealWidth() + 6, area);
        cancel.setBounds (right - width, top, width, buttonHeight);
        right -= width + buttonGap;
        area = juce::jmax (area - width - buttonGap, 0);
    }

    if (action.isVisible())
    {
        // The minimum is applied before the cap, so in a narrow row the button may still be less
        // than 90 wide.
        auto width = juce::jmin (juce::jmax (action.idealWidth(), minimumActionWidth), area);
        action.setBounds (right - width, top, width, buttonHeight);
    }
}

void DownloadsView::JobRow::paint (juce::Graphics& g)
{
    auto w = (float) getWidth();
    auto h = (float) getHeight();
    auto innerWidth = juce::jmax (w - 2.0f * inset, 0.0f);
    auto innerHeight = juce::jmax (h - 2.0f * inset, 0.0f);

    g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x06));
    g.fillRoundedRectangle (getLocalBounds().toFloat(), 12.0f);

    g.setColour (outlineColour (current.state));
    g.drawRoundedRectangle ({ 0.5f, 0.5f, juce::jmax (w - 1.0f, 0.0f), juce::jmax (h - 1.0f, 0.0f) }, 12.0f, 1.0f);

    // The picture keeps its full size and is centred on its slot, so a row too narrow for it cuts
    // into both sides alike.
    auto art = juce::jmin (innerWidth, artWidth);
    paintCoverImage (g,
                     { inset + (art - artWidth) / 2.0f, inset + (innerHeight - artHeight) / 2.0f, artWidth, artHeight },
                     artwork (state.imageCache, current.imageUrl), 7.0f);

    auto gap = juce::jmin (innerWidth - art, 16.0f);
    auto x = inset + art + gap;
    auto rest = innerWidth - art - gap;
    // At width 800 the text starts at 126 and gets 660 less the 250 kept for buttons, which is
    // 410.
    auto textWidthLeft = rest - juce::jmin (rest, keptForButtons);

    auto nameFont = uiFont (15.0f, FontWeight::Bold, 0.0f);
    g.setColour (Palette::inkStrong);
    g.setFont (nameFont);
    g.drawText (current.name, juce::Rectangle<float> (x, inset, textWidthLeft, juce::jmin (innerHeight, 22.0f)),
                juce::Justification::centredLeft, true);

    // Measured no wider than the column, so the version follows the visible end of a shortened
    // name.
    auto nameWidth = juce::jmin (textWidth (nameFont, current.name), textWidthLeft);
    g.setColour (Palette::ink.withAlpha ((juce::uint8) 0x73));
    g.setFont (monoFont (10.5f, 0.12f));
    g.drawText (current.build.version, juce::Rectangle<float> (x + nameWidth + 10.0f, inset, 80.0f, 22.0f),
                juce::Justification::centredLeft, false);

    drawWrapped (g, jobStatusLine (current), { x, 36.0f, textWidthLeft, 38.0f },
                 uiFont (12.5f, FontWeight::Regular, 0.0f), statusColour (current), 2, 18.0f);

    if (showsProgressBar (current.state))
    {
        // 112 is the artwork plus its gap, so the bar starts level with the text; it runs on
        // beneath the buttons to the right inset.
        auto start = juce::jmin (innerWidth, 112.0f);
        paintProgressBar (g, { inset + start, h - 12.0f, innerWidth - start, 3.0f }, progressFraction (current));
    }
}
} // namespace velm::ui
