/*
 * Orders two version texts by number instead of by character. Both sides are split into tokens,
 * each token is reduced to an integer, and the first unequal pair decides, so "1.10" is newer than
 * "1.9". Text after the first space has no influence.
 */
#include "installs/Versions.h"

namespace velm
{
namespace
{
juce::StringArray versionTokens (const juce::String& version)
{
    auto cut = version.upToFirstOccurrenceOf (" ", false, false);

    if (cut.isEmpty())
        return {};

    juce::StringArray tokens;
    tokens.addTokens (cut, ".", "");
    return tokens;
}

// Leading white space, an optional sign, then digits up to the first non-digit; saturates
// instead of overflowing.
juce::int64 leadingInteger (const juce::String& token)
{
    auto text = token.getCharPointer();

    while (juce::CharacterFunctions::isWhitespace (*text))
        ++text;

    bool negative = false;

    if (*text == '-' || *text == '+')
        negative = (*text++ == '-');

    juce::int64 value = 0;

    for (; juce::CharacterFunctions::isDigit (*text); ++text)
    {
        // A value below max / 10 can take one more digit without overflow. Once clamped, the value
        // fails this test for the remaining digits and stays at the maximum.
        if (value < std::numeric_limits<juce::int64>::max() / 10)
            value = value * 10 + (*text - '0');
        else
            value = std::numeric_limits<juce::int64>::max();
    }

    return negative ? -value : value;
}
} // namespace

int compareVersions (const juce::String& a, const juce::String& b)
{
    auto left = versionTokens (a);
    auto right = versionTokens (b);

    // Runs to the end of the longer side, so "1.2" equals "1.2.0" but is older than "1.2.1".
    for (int i = 0; i < std::max (left.size(), right.size()); ++i)
    {
        auto x = i < left.size() ? leadingInteger (left[i]) : 0;
        auto y = i < right.size() ? leadingInteger (right[i]) : 0;

        if (x != y)
            return x < y ? -1 : 1;
    }

    return 0;
}
} // namespace velm
