/*
 * Serves the embedded wordmark through JUCE's image cache.
 */
#include "ui/look/Logo.h"

#include "BinaryData.h"

namespace velm::ui
{
juce::Image logoImage()
{
    return juce::ImageCache::getFromMemory (BinaryData::orvologo_png, BinaryData::orvologo_pngSize);
}
} // namespace velm::ui
