#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace velm::store::demo
{
/** The demo campaign: hero, banner, cards of every layout, chips, an inbox and
    notifications, and for the account a sale poster (the art card). The catalogue carries
    the signed-out version; the demo account's library the signed-in one (another campaign,
    so dismissals are kept apart). Every picture it names is in the demo artwork folder.
*/
juce::var marketing (const std::string& origin, bool forAccount);
} // namespace velm::store::demo
