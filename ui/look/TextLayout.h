#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velm::ui
{
/** Breaks `text` at single spaces into at most `maxLines` lines no wider than `maxWidth`.
    Words are never broken: a word wider than the width gets a line of its own. When more
    text follows the last allowed line, that line is shortened to end in an ellipsis that fits.
*/
juce::StringArray wrapLines (const juce::String& text, float maxWidth, const juce::Font& font, int maxLines);

/** Draws the wrapped lines of `text` from the top of `area`, one `lineHeight` apart, each
    left-aligned and vertically centred in its line box. Returns lines x lineHeight.
*/
float drawWrapped (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                   juce::Colour colour, int maxLines, float lineHeight);

/** The small upper-case monospaced caption above titles, with an ellipsis when it does not fit. */
void paintEyebrow (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour);
} // namespace velm::ui
