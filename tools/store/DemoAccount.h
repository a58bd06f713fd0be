#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace velm::store::demo
{
/** The demo user as "/me" answers it: a Vantry subscriber. `origin` prefixes the site's
    addresses.
*/
juce::var account (const std::string& origin);

/** The demo user's library as "/library?include=subscription" answers it: the catalogue's
    owned, subscribed and pre-ordered products, the free ones, and the rest to buy.
*/
juce::var library (const std::string& origin);

/** "/betas" for the demo user, a tester: the catalogue's beta products for `platform`, then
    the builds offered to testers only.
*/
juce::var betas (const std::string& origin, const std::string& platform, const juce::File& installers);
} // namespace velm::store::demo
