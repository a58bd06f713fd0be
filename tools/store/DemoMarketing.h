#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace velm::store::demo
{
/** The demo campaign: hero, banner, cards of every layout, chips, art, an inbox and
    notifications. The catalogue carries the signed-out version; the demo account's library
    the signed-in one (another campaign, so dismissals are kept apart).
*/
juce::var marketing (const std::string& origin, bool forAccount);
} // namespace velm::store::demo
