/*
 * Splits links of the program's scheme into a lower-case route and argument without checking
 * either; isValidSlug is a separate test for the caller.
 */
#include "site/DeepLink.h"

namespace velm
{
juce::String DeepLink::unquote (const juce::String& text)
{
    auto trimmed = text.trim();

    if (trimmed.length() >= 2)
    {
        auto first = trimmed[0];

        if ((first == '"' || first == '\'') && trimmed.getLastCharacter() == first)
            return trimmed.substring (1, trimmed.length() - 1);
    }

    return trimmed;
}

bool DeepLink::isDeepLink (const juce::String& text)
{
    return text.startsWithIgnoreCase (scheme);
}

DeepLink DeepLink::parse (const juce::String& link)
{
    auto text = unquote (link);

    if (! isDeepLink (text))
        return {};

    auto rest = text.substring ((int) std::strlen (scheme))
                    .upToFirstOccurrenceOf ("?", false, false)
                    .upToFirstOccurrenceOf ("#", false, false);

    DeepLink parsed;
    parsed.route = rest.upToFirstOccurrenceOf ("/", false, false).toLowerCase();
    // Without a "/" the argument is empty; slashes further in stay, so "a/b/c" gives "b/c".
    parsed.argument = rest.fromFirstOccurrenceOf ("/", false, false).trimCharactersAtEnd ("/").toLowerCase();
    return parsed;
}

bool DeepLink::isValidSlug (const juce::String& slug)
{
    return slug.length() >= 1 && slug.length() <= 64
           && slug.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789-");
}
} // namespace velm
