/*
 * Makes translucent colours; an alpha of 1.2 gives full opacity, -0.1 none.
 */
#include "ui/look/Palette.h"

namespace velm::ui
{
juce::Colour withClampedAlpha (juce::Colour colour, float alpha)
{
    return colour.withAlpha (juce::jlimit (0.0f, 1.0f, alpha));
}

juce::Colour inkAlpha (float alpha)
{
    return withClampedAlpha (Palette::ink, alpha);
}
} // namespace velm::ui
