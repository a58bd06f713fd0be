#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace velm::store::demo
{
/** The demo user as "/me" answers it: a Vantry subscriber. `origin` prefixes the site's
    addresses.
*/
juce::var account (const std::string& origin);

/** "/me" for one of the demo accounts (TokenRegistry's names): the demo user, or the demo
    staff member, a staff account without a subscription.
*/
juce::var account (const std::string& origin, const std::string& accountName);

/** Whether the account may use the staff console. */
bool isStaff (const std::string& accountName);

/** The e-mail address of a demo account, as the activity log names who did something. */
std::string emailOf (const std::string& accountName);

/** The demo user's library as "/library?include=subscription" answers it: the catalogue's
    owned, subscribed and pre-ordered products, the free ones, and the rest to buy.
*/
juce::var library (const std::string& origin);

/** "/betas" for the demo user, a tester: the catalogue's beta products for `platform`, then
    the builds offered to testers only.
*/
juce::var betas (const std::string& origin, const std::string& platform, const juce::File& installers);
} // namespace velm::store::demo
