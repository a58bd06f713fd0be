/*
 * Paints a disc with a cross on it, both growing more opaque as the hover amount inherited from
 * Clickable rises.
 */
#include "ui/widgets/DismissButton.h"

#include "ui/look/Palette.h"

namespace velm::ui
{
DismissButton::DismissButton() : Clickable (0.2f)
{
    setTitle ("Close");
}

void DismissButton::paint (juce::Graphics& g)
{
    auto h = hoverAmount();
    auto discWidth = juce::jmax ((float) getWidth() - 6.0f, 0.0f);
    auto discHeight = juce::jmax ((float) getHeight() - 6.0f, 0.0f);

    g.setColour (withClampedAlpha (Palette::paper, 0.75f + 0.25f * h));
    g.fillEllipse (3.0f, 3.0f, discWidth, discHeight);

    auto left = 3.0f + 0.32f * discWidth;
    auto right = left + 0.36f * discWidth;
    // The left offset doubles as the top: at 30 x 30 the disc measures 24 and the cross spans
    // 10.68 to 19.32 both ways.
    auto bottom = left + juce::jmax (discHeight - 0.64f * discWidth, 0.0f);

    g.setColour (withClampedAlpha (Palette::ink, 0.55f + 0.45f * h));
    g.drawLine (left, left, right, bottom, 1.4f);
    g.drawLine (right, left, left, bottom, 1.4f);
}
} // namespace velm::ui
