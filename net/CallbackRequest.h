#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace velm
{
/** The four pages the sign-in receiver answers the browser with. */
enum class CallbackAnswer
{
    notFound, ///< 404: not "GET /callback", or a missing or wrong state
    declined, ///< 200: the site came back with an "error"
    signedIn, ///< 200: the site came back with a code
    wentWrong ///< 200: the right state but neither a code nor an error
};

/** What one request to the receiver asks for, and the page it gets. */
struct CallbackVerdict
{
    CallbackAnswer answer = CallbackAnswer::notFound;

    /** The authorization code when `answer` is `signedIn`; empty otherwise. */
    juce::String code;
};

/** Judges the raw bytes of one request (possibly cut short, possibly not text at all)
    against the attempt's state. Only a "GET" of "/callback" whose first "state" parameter
    equals `expectedState` can be anything but `notFound`; then a non-empty "error" declines,
    else a non-empty code signs in, else it went wrong. Parameter names are compared
    exactly, the first occurrence of a name counts, values are URL-decoded.
*/
CallbackVerdict judgeCallbackRequest (const std::string& request, const juce::String& expectedState);

/** The title and message of one answer page; fixed texts of the program. */
struct CallbackPage
{
    std::string title;
    std::string message;
};

/** The words of the three 200 pages; the "Not found" page is the same for every flow. */
struct CallbackPages
{
    CallbackPage declined;
    CallbackPage signedIn;
    CallbackPage wentWrong;

    /** The browser sign-in's pages. */
    static CallbackPages signIn();
};

/** The whole HTTP answer for a page: status line, headers and the HTML document. No text
    of the request ever goes into it.
*/
std::string callbackAnswerBytes (CallbackAnswer answer, const CallbackPages& pages = CallbackPages::signIn());
} // namespace velm
