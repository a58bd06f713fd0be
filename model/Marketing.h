#pragma once

#include <juce_core/juce_core.h>

namespace velm
{
/** The marketing document that travels inside the catalogue and the library answer.
    A default-constructed record is the empty document: nothing is shown.
*/
struct Marketing
{
    /** What a marketing element does when clicked: "install", "open", "signin" or "url"
        with the product slug or address it refers to, and the text of its button.
    */
    struct Action
    {
        juce::String kind;
        juce::String slug;
        juce::String url;
        juce::String label;
    };
};
} // namespace velm
