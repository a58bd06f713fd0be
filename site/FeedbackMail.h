#pragma once

#include <juce_core/juce_core.h>

namespace velm::site
{
/** The subject of a tester's feedback mail: "Orvo beta feedback (Velm " + the version + ")". */
juce::String betaFeedbackSubject();

/** The mail link behind the beta page's "Send feedback": "mailto:" + the support address +
    "?subject=" + the subject escaped as a URL parameter, round brackets left as they are.
*/
juce::String betaFeedbackLink();
} // namespace velm::site
