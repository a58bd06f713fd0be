/*
 * Paints a size-dependent drawing from a stored image. paint looks for an image of the same
 * logical size and pixel scale, has the draw function fill a new one on a miss, and then copies
 * the image to the area with the scale undone.
 */
#include "ui/look/CachedDrawing.h"

#include <algorithm>

namespace velm::ui
{
CachedDrawing::CachedDrawing (Draw drawPicture, Coverage pictureCoverage)
    : draw (std::move (drawPicture)), coverage (pictureCoverage)
{
}

void CachedDrawing::paint (juce::Graphics& g, juce::Rectangle<int> area)
{
    if (area.isEmpty())
        return;

    auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    auto width = juce::jmax (1, juce::roundToInt ((float) area.getWidth() * pixelScale));
    auto height = juce::jmax (1, juce::roundToInt ((float) area.getHeight() * pixelScale));

    auto wanted = juce::Point<int> (area.getWidth(), area.getHeight());
    auto found = std::find_if (kept.begin(), kept.end(), [&] (const Kept& each) {
        return each.size == wanted && each.scale == pixelScale;
    });

    // The entry dropped is the one drawn first, not the one used least recently: a hit does not
    // reorder the list.
    if (found == kept.end())
    {
        // Two are kept: the window's own scale and the one pictures of it are made at.
        if (kept.size() >= 2)
            kept.erase (kept.begin());

        Kept picture { wanted, pixelScale,
                       juce::Image (coverage == Coverage::opaque ? juce::Image::RGB : juce::Image::ARGB, width, height,
                                    true, juce::SoftwareImageType()) };
        {
            juce::Graphics target (picture.image);
            // The factors come from the rounded pixel size, so the drawing fills the image
            // exactly: 101 units at scale 1.25 give 126 pixels and a factor of 126/101.
            target.addTransform (juce::AffineTransform::scale ((float) width / (float) area.getWidth(),
                                                               (float) height / (float) area.getHeight()));
            draw (target, area.withZeroOrigin().toFloat());
        }

        kept.push_back (std::move (picture));
        // push_back may move the entries, so the iterator is taken again.
        found = kept.end() - 1;
    }

    const auto& image = found->image;

    // Back to device pixels: at the scale it was drawn for this is a plain copy.
    juce::Graphics::ScopedSaveState saved (g);
    // The image would otherwise be drawn with the opacity of the caller's current colour.
    g.setOpacity (1.0f);
    g.drawImageTransformed (image,
                            juce::AffineTransform::scale ((float) area.getWidth() / (float) width,
                                                          (float) area.getHeight() / (float) height)
                                .translated ((float) area.getX(), (float) area.getY()));
}
} // namespace velm::ui
