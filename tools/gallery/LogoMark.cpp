/*
 * Builds one path from a disc and three rounded bars and fills it once with a diagonal gradient,
 * taking every size from the disc so that the mark scales with it.
 */
#include "LogoMark.h"

#include "ui/look/Palette.h"

namespace velm::tools
{
void drawLogoMark (juce::Graphics& g, juce::Rectangle<float> disc)
{
    using velm::ui::Palette;

    // Even-odd filling cuts the bars out of the disc.
    juce::Path mark;
    mark.setUsingNonZeroWinding (false);
    mark.addEllipse (disc);

    const float heights[] = { 0.34f, 0.62f, 0.46f };
    auto barWidth = disc.getWidth() * 0.12f;
    auto pitch = disc.getWidth() * 0.2f;
    // Centres the middle bar: a disc 100 wide at x 0 gets bars 12 wide starting at 24, 44 and 64.
    auto firstX = disc.getCentreX() - pitch - barWidth / 2.0f;

    for (int i = 0; i < 3; ++i)
    {
        auto barHeight = disc.getHeight() * heights[i];
        mark.addRoundedRectangle (firstX + pitch * (float) i, disc.getCentreY() - barHeight / 2.0f, barWidth, barHeight,
                                  barWidth / 2.0f);
    }

    g.setGradientFill ({ Palette::accentLight, disc.getTopLeft(), Palette::accentDeep, disc.getBottomRight(), false });
    g.fillPath (mark);
}
} // namespace velm::tools
