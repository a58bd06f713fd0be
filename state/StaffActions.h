#pragma once

#include "model/StaffRecords.h"
#include "net/ApiClient.h"

#include <optional>

namespace velm
{
/** One call of the staff console below "/admin/" of the API base. */
struct StaffRequest
{
    juce::String method;
    juce::String path;
    std::optional<juce::var> body;
};

/** The words of a confirmation the console asks for. */
struct StaffPrompt
{
    juce::String title;        ///< a question
    juce::String message;      ///< what will happen, naming what it happens to
    juce::String confirmLabel; ///< the button that goes ahead; the other one cancels
};

/** A change the staff console can make: the confirmation it asks for first, the line it
    shows once the site has done it, and the request.
*/
struct StaffAction
{
    StaffPrompt prompt;
    juce::String doneText;
    StaffRequest request;
};

/** The staff console's requests and changes, and the sentences around them. */
namespace staff
{
StaffRequest findCustomers (const juce::String& query);
StaffRequest betaBuilds();
StaffRequest activity();

StaffAction resendOrderEmail (const StaffCustomer& customer, const StaffOrder& order);
StaffAction setBetaOpen (const StaffBeta& beta, bool open);
StaffAction addTester (const StaffBeta& beta, const juce::String& email);
StaffAction removeTester (const StaffBeta& beta, const juce::String& email);
StaffAction rereadInstallers();

/** What the console offers a staff account whose console is locked, at start-up. */
StaffPrompt unlockOffer();

/** A search needs two to a hundred characters once trimmed. */
bool isSearchable (const juce::String& query);

/** Something that can be an e-mail address: one "@" with text on both sides, a dot inside
    the part after it, no spaces; checked before a confirmation is asked for.
*/
bool looksLikeEmail (const juce::String& text);

/** What a failed call shows: the site's message when it sent one; for no answer, the
    sentence that names the site; for the console being locked, a sentence saying so;
    otherwise `fallback`.
*/
juce::String failureText (const ApiResult& result, const juce::String& fallback);
} // namespace staff
} // namespace velm
