#pragma once

#include <juce_core/juce_core.h>

namespace velm::platform
{
/** The computer's host name as UTF-8 text; empty when the system cannot tell. */
juce::String hostName();
} // namespace velm::platform
