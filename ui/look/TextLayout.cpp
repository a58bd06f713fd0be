/*
 * Breaks text into lines by measured width and draws them, along with the one-line caption.
 * drawWrapped gets its lines from wrapLines, which calls shortenedToFit when text is left over;
 * measuring and drawing must use the same font for the widths to hold.
 */
#include "ui/look/TextLayout.h"

#include "ui/look/Fonts.h"

namespace velm::ui
{
namespace
{
const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);

// Drops characters from the end until line and ellipsis fit together, trimming spaces so that none
// stands before the ellipsis. If nothing fits, the bare ellipsis is returned.
juce::String shortenedToFit (juce::String line, float maxWidth, const juce::Font& font)
{
    while (line.isNotEmpty() && textWidth (font, line + ellipsis) > maxWidth)
        line = line.dropLastCharacters (1).trimEnd();

    return line + ellipsis;
}
} // namespace

juce::StringArray wrapLines (const juce::String& text, float maxWidth, const juce::Font& font, int maxLines)
{
    juce::StringArray words;
    words.addTokens (text, " ", "");

    juce::StringArray lines;
    juce::String current;

    for (const auto& word : words)
    {
        auto candidate = current.isEmpty() ? word : current + " " + word;

        // An empty line takes the word unmeasured, so an overlong word cannot stall the loop.
        if (current.isEmpty() || textWidth (font, candidate) <= maxWidth)
        {
            current = candidate;
            continue;
        }

        lines.add (current);
        current = word;

        // The current word is still unplaced here, so text is certain to be left over.
        if (lines.size() >= maxLines)
        {
            lines.set (lines.size() - 1, shortenedToFit (lines[lines.size() - 1], maxWidth, font));
            return lines;
        }
    }

    if (current.isNotEmpty())
        lines.add (current);

    return lines;
}

float drawWrapped (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, const juce::Font& font,
                   juce::Colour colour, int maxLines, float lineHeight)
{
    auto lines = wrapLines (text, area.getWidth(), font, maxLines);

    g.setFont (font);
    g.setColour (colour);

    for (int i = 0; i < lines.size(); ++i)
        g.drawText (lines[i], area.withY (area.getY() + (float) i * lineHeight).withHeight (lineHeight),
                    juce::Justification::centredLeft, false);

    // Empty text gives 0; three lines at 16 give 48, even if the area is lower than that.
    return (float) lines.size() * lineHeight;
}

void paintEyebrow (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area, juce::Colour colour)
{
    g.setFont (monoFont (10.5f, 0.16f));
    g.setColour (colour);
    g.drawText (text.toUpperCase(), area, juce::Justification::centredLeft, true);
}
} // namespace velm::ui
