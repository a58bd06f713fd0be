#pragma once

#include "state/AppState.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace velm
{
/** One option of the start-up command line: what it asks for, its value and how long after
    start-up it runs.
*/
struct StartupOption
{
    enum class Kind
    {
        Page,      ///< "--page=" + name, at once
        Bench,     ///< "--bench", the repaint benchmark after 5 s
        Snapshot,  ///< "--snapshot=" + folder, pictures of the window after 16 s
        SignIn,    ///< "--sign-in", at once
        Reinstall, ///< "--reinstall=" + slug, after 6 s
        Install,   ///< "--install=" + slug, the product's primary action after 6 s
        Product    ///< "--product=" + slug, its product panel after 1.5 s
    };

    Kind kind = Kind::Page;
    juce::String value;
    int delayMs = 0;

    /** The option a parameter names. Names are tried in the order above and compared exactly,
        case included; a name ending in "=" takes the rest of the parameter as its value and
        matches nothing when that is empty, any other name must be the whole parameter.
    */
    static std::optional<StartupOption> match (const juce::String& parameter);

    /** The options among the parameters, in the parameters' order; the rest is ignored. */
    static std::vector<StartupOption> find (const juce::StringArray& parameters);

    /** The parameters that are links of the program's scheme, each unquoted, in order. */
    static juce::StringArray deepLinks (const juce::StringArray& parameters);
};

/** A link as a log line holds it: its first 120 characters, control characters replaced. */
juce::String linkForLog (const juce::String& link);

/** Queues a fresh download and install of a catalogue product, whatever is installed; a
    product free to the public goes without the account. False when the catalogue does not
    list the slug.
*/
bool reinstallProduct (AppState& state, const juce::String& slug);
} // namespace velm
