#pragma once

#include <juce_core/juce_core.h>

namespace velm
{
/** Links of the program's own scheme, "orvo-velm://" + route [+ "/" + argument]. */
struct DeepLink
{
    static constexpr const char* scheme = "orvo-velm://";

    juce::String route;     ///< lower case
    juce::String argument;  ///< lower case, trailing "/" removed

    /** Trims and removes one pair of surrounding double or single quotes. */
    static juce::String unquote (const juce::String& text);

    /** True when the text starts with the scheme, compared without regard to case. */
    static bool isDeepLink (const juce::String& text);

    /** Route and argument of a link; query and fragment are ignored. Empty for other text. */
    static DeepLink parse (const juce::String& link);

    /** 1 to 64 characters, each a lower-case letter, a digit or "-". */
    static bool isValidSlug (const juce::String& slug);
};
} // namespace velm
