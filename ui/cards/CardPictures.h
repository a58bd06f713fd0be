#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velm::ui
{
/** One picture of an offer card's collage: a soft drop shadow `shadowDrop` px lower and
    rounded by `radius`, the picture stretched into `box`, and optionally a thin sienna
    outline one pixel less rounded.
*/
void paintCollagePicture (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> box, float shadowDrop,
                          float radius, bool outlined);
} // namespace velm::ui
