/*
 * Puts "?" in place of each ASCII control character, line breaks included, keeping the character
 * count.
 */
#include "site/LogText.h"

namespace velm
{
juce::String oneLogLine (const juce::String& text)
{
    juce::String line;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();
        line += (c < 0x20 || c == 0x7f) ? (juce::juce_wchar) '?' : c;
    }

    return line;
}
} // namespace velm
