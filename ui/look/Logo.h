#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velm::ui
{
/** The maker's wordmark (866 x 288, transparent background), decoded once and then served
    from the image cache.
*/
juce::Image logoImage();
} // namespace velm::ui
