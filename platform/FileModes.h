#pragma once

#include <juce_core/juce_core.h>

namespace velm::platform
{
/** Adds the user's execute bit to a regular file. False when it is not one or cannot be changed. */
bool makeExecutableByUser (const juce::File& file);

/** True when the path names a regular file (after following links) with an execute bit. */
bool isExecutableFile (const juce::File& file);
} // namespace velm::platform
