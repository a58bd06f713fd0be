#pragma once

#include <juce_core/juce_core.h>

namespace velm
{
/** Text from outside made safe for one log line: every control character becomes "?". */
juce::String oneLogLine (const juce::String& text);
} // namespace velm
