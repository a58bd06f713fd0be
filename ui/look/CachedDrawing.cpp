#include "ui/look/CachedDrawing.h"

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

    if (! image.isValid() || size != juce::Point<int> (area.getWidth(), area.getHeight()) || scale != pixelScale
        || image.getWidth() != width || image.getHeight() != height)
    {
        size = { area.getWidth(), area.getHeight() };
        scale = pixelScale;
        image = juce::Image (coverage == Coverage::opaque ? juce::Image::RGB : juce::Image::ARGB, width, height, true,
                             juce::SoftwareImageType());

        juce::Graphics picture (image);
        picture.addTransform (juce::AffineTransform::scale ((float) width / (float) area.getWidth(),
                                                            (float) height / (float) area.getHeight()));
        draw (picture, area.withZeroOrigin().toFloat());
    }

    // Back to device pixels: at the scale it was drawn for this is a plain copy.
    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);
    g.drawImageTransformed (image,
                            juce::AffineTransform::scale ((float) area.getWidth() / (float) width,
                                                          (float) area.getHeight() / (float) height)
                                .translated ((float) area.getX(), (float) area.getY()));
}
} // namespace velm::ui
