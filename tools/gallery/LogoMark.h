#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velm::tools
{
/** The maker's mark: an amber disc cut by the three bars of a level meter. The bars are
    holes, so they survive when the picture is used as a mask.
*/
void drawLogoMark (juce::Graphics& g, juce::Rectangle<float> disc);
} // namespace velm::tools
