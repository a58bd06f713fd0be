#pragma once

#include <juce_core/juce_core.h>

namespace velm
{
/** The one rule that orders version texts everywhere in the program.
    Each side is cut at its first space and split at every "."; token i of each side reads as
    its leading decimal integer (missing or non-numeric tokens read 0); the first index whose
    values differ decides. Returns -1 when a is older than b, 0 when equal, +1 when newer.
*/
int compareVersions (const juce::String& a, const juce::String& b);
} // namespace velm
