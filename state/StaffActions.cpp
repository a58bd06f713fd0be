/*
 * Describes the staff console's requests as plain data and sends none of them itself. Lookups are
 * bare GET requests without a body. Changes come as a StaffAction that joins the question to
 * confirm, the text for success and the POST request, so wording and request are built from the
 * same values. The input checks stand apart: the functions that build requests do not call them,
 * so callers run them first.
 */
#include "state/StaffActions.h"

#include "net/StaffSession.h"

namespace velm::staff
{
namespace
{
constexpr int shortestSearch = 2;
constexpr int longestSearch = 100;
constexpr int longestAddress = 254;

// The returned var owns the new object. An empty list gives an empty JSON object, which is not the
// same as the std::nullopt of a request without a body.
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* result = new juce::DynamicObject();

    for (auto& [name, value] : members)
        result->setProperty (name, value);

    return juce::var (result);
}

juce::String testers (int count)
{
    // Only 1 takes the singular, so an empty list reads "0 testers".
    return count == 1 ? juce::String ("1 tester") : juce::String (count) + " testers";
}

juce::String buildName (const StaffBeta& beta)
{
    return beta.version.isNotEmpty() ? beta.name + " " + beta.version : beta.name;
}
} // namespace

StaffRequest findCustomers (const juce::String& query)
{
    // Escaped as a parameter value, so that a character such as "&" in the search text stays part
    // of it instead of starting another parameter.
    return { "GET", "/admin/customers?search=" + juce::URL::addEscapeChars (query.trim(), true), std::nullopt };
}

StaffRequest betaBuilds()
{
    return { "GET", "/admin/betas", std::nullopt };
}

StaffRequest activity()
{
    return { "GET", "/admin/activity", std::nullopt };
}

StaffAction resendOrderEmail (const StaffCustomer& customer, const StaffOrder& order)
{
    // Empty without items, so the sentence has no empty brackets; two items A and B give " (A,
    // B)". The request itself names only the order, while the address and the items appear just in
    // the texts.
    auto what = order.items.isEmpty() ? juce::String() : " (" + order.items.joinIntoString (", ") + ")";

    return { { "Re-send the order e-mail?",
               "The e-mail of order " + order.id + what + " goes to " + customer.email + " again.", "Re-send e-mail" },
             "The e-mail of order " + order.id + " went to " + customer.email + " again.",
             { "POST", "/admin/orders/resend", object ({ { "order", order.id } }) } };
}

StaffAction setBetaOpen (const StaffBeta& beta, bool open)
{
    // Opening and closing share one address and differ in the `open` flag, so the request is built
    // once and only the wording branches.
    auto request = StaffRequest { "POST", "/admin/betas/state", object ({ { "slug", beta.slug }, { "open", open } }) };

    if (open)
        return { { "Open the " + beta.name + " beta?",
                   "Its " + testers (beta.testers.size()) + " can download " + buildName (beta) + " again.",
                   "Open beta" },
                 "The " + beta.name + " beta is open.",
                 request };

    return { { "Close the " + beta.name + " beta?",
               "Its " + testers (beta.testers.size()) + " can no longer download " + buildName (beta)
                   + " until the beta is opened again.",
               "Close beta" },
             "The " + beta.name + " beta is closed.",
             request };
}

StaffAction addTester (const StaffBeta& beta, const juce::String& email)
{
    // Trimmed once, so the question, the success text and the request all carry the same address.
    auto address = email.trim();

    return { { "Add a tester to " + beta.name + "?",
               address + " can then download the " + beta.name + " beta builds.", "Add tester" },
             address + " is testing " + beta.name + " now.",
             { "POST", "/admin/betas/testers/add", object ({ { "slug", beta.slug }, { "email", address } }) } };
}

// Unlike addTester(), uses the address exactly as given, so pass it as the beta's tester list has
// it.
StaffAction removeTester (const StaffBeta& beta, const juce::String& email)
{
    return { { "Remove a tester from " + beta.name + "?",
               email + " can no longer download the " + beta.name + " beta builds.", "Remove tester" },
             email + " is no longer testing " + beta.name + ".",
             { "POST", "/admin/betas/testers/remove", object ({ { "slug", beta.slug }, { "email", email } }) } };
}

StaffAction rereadInstallers()
{
    return { { "Re-read the installers?",
               "The site reads its installer folder again and publishes the sizes and checksums it finds there. Use "
               "it after new builds were uploaded.",
               "Re-read installers" },
             "The site read its installers again.",
             { "POST", "/admin/installers/reread", object ({}) } };
}

StaffPrompt unlockOffer()
{
    return { "Unlock the staff console?",
             "Orvo Velm opens the site in your browser to confirm that it is you. The unlock lasts 15 minutes.",
             "Unlock in browser" };
}

bool isSearchable (const juce::String& query)
{
    // Spaces around the text do not count, which matches the trimming in findCustomers(): " a "
    // has length 1 and is refused. Both limits are included.
    auto length = query.trim().length();
    return length >= shortestSearch && length <= longestSearch;
}

bool looksLikeEmail (const juce::String& text)
{
    auto address = text.trim();
    auto at = address.indexOfChar ('@');

    // `at` is -1 without an "@" and 0 when nothing precedes it, so `at <= 0` refuses both. A first
    // and last "@" at different places mean there is more than one.
    if (address.isEmpty() || address.length() > longestAddress || at <= 0 || address.lastIndexOfChar ('@') != at
        || address.containsAnyOf (" \t\r\n<>\",;"))
        return false;

    auto domain = address.substring (at + 1);
    auto dot = domain.indexOfChar ('.');
    return dot > 0 && ! domain.endsWithChar ('.');
}

// The order matters: the result's own message wins, even for a locked console. Status 0 then
// stands for a site that was not reached, and the caller's fallback covers what is left.
juce::String failureText (const ApiResult& result, const juce::String& fallback)
{
    if (result.message.isNotEmpty())
        return result.message;

    if (result.status == 0)
        return couldNotReachSite();

    if (result.code == StaffSession::lockedCode)
        return "The staff console is locked. Unlock it to go on.";

    return fallback;
}
} // namespace velm::staff
