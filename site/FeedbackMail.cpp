/*
 * Builds the feedback mail link, escaping the subject so that its spaces cannot break the address.
 */
#include "site/FeedbackMail.h"

#include "site/SiteConstants.h"

namespace velm::site
{
juce::String betaFeedbackSubject()
{
    return "Orvo beta feedback (Velm " + juce::String (identity::applicationVersion) + ")";
}

juce::String betaFeedbackLink()
{
    return "mailto:" + supportEmail() + "?subject=" + juce::URL::addEscapeChars (betaFeedbackSubject(), true, true);
}
} // namespace velm::site
