#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velm::ui
{
/** Weights of the embedded Archivo family, in the order of its face table. */
enum class FontWeight
{
    Regular = 0,
    Medium = 1,
    SemiBold = 2,
    Bold = 3,
    ExtraBold = 4
};

/** Archivo of `weight` at `size` pixels of height; `tracking` is extra letter spacing in ems
    of the size (0.16 adds 0.16 x size pixels between glyphs).
*/
juce::Font uiFont (float size, FontWeight weight, float tracking);

/** IBM Plex Mono SemiBold at `size` pixels with `tracking` as for uiFont. */
juce::Font monoFont (float size, float tracking);

/** Width of `text` laid out on one line in `font`. */
float textWidth (const juce::Font& font, const juce::String& text);
} // namespace velm::ui
