#pragma once

#include <juce_core/juce_core.h>

#include <initializer_list>
#include <utility>

namespace velm::store
{
/** A JSON object with the members in the order given. */
inline juce::var jsonObject (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* result = new juce::DynamicObject();

    for (auto& [name, value] : members)
        result->setProperty (name, value);

    return juce::var (result);
}

/** A JSON array of the values given. */
inline juce::var jsonList (std::initializer_list<juce::var> items)
{
    juce::Array<juce::var> result;

    for (auto& item : items)
        result.add (item);

    return result;
}
} // namespace velm::store
