#include "site/FeedbackMail.h"
#include "core/StoreFixture.h"
#include "site/Links.h"

namespace velm::test
{
// The subject keeps its round brackets and spaces become %20, as a URL parameter is escaped;
// the guard in front of the browser must still let the link through.
TEST (FeedbackMail, LinkNamesTheSupportAddressAndEscapesTheSubject)
{
    auto domain = site::supportEmail().fromLastOccurrenceOf ("@", false, false);
    ScopedSite sameDomain ({"https://" + domain, {}, {}, {}});

    EXPECT_EQ (site::betaFeedbackSubject(), "Orvo beta feedback (Velm 0.2.5)");
    EXPECT_EQ (site::betaFeedbackLink(),
               "mailto:" + site::supportEmail() + "?subject=Orvo%20beta%20feedback%20(Velm%200.2.5)");
    EXPECT_TRUE (isAllowedLink (site::betaFeedbackLink()));
}
} // namespace velm::test
