#pragma once

#include <juce_core/juce_core.h>

namespace velm::ui
{
/** The one animation curve of the client: 1 - (1 - t)^4 with t clamped to 0..1. */
inline float easeOutQuart (float t) noexcept
{
    auto rest = 1.0f - juce::jlimit (0.0f, 1.0f, t);
    return 1.0f - rest * rest * rest * rest;
}
} // namespace velm::ui
