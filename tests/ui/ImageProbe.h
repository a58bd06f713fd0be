#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace velm::ui::test
{
/** A transparent ARGB image painted by `paint`. */
inline juce::Image paintedImage (int width, int height, const std::function<void (juce::Graphics&)>& paint)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    paint (g);
    return image;
}

/** The smallest rectangle of `area` that holds every pixel with a non-zero alpha. */
inline juce::Rectangle<int> inkBounds (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Rectangle<int> bounds;
    auto found = false;

    for (int y = area.getY(); y < area.getBottom(); ++y)
    {
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            if (image.getPixelAt (x, y).getAlpha() == 0)
                continue;

            juce::Rectangle<int> pixel (x, y, 1, 1);
            bounds = found ? bounds.getUnion (pixel) : pixel;
            found = true;
        }
    }

    return bounds;
}

/** True when no pixel of the image has any alpha. */
inline bool isBlank (const juce::Image& image)
{
    return inkBounds (image, image.getBounds()).isEmpty();
}
} // namespace velm::ui::test
