#pragma once

#include <juce_core/juce_core.h>

#include <optional>

namespace velm
{
/** The outcome of one call of the store's API. */
struct ApiResult
{
    /** The HTTP status; 0 when no complete answer came (no connection, a name or TLS
        failure, a time-out, the call's deadline, an answer cut short or above the size
        limit, a URL that is not "https://").
    */
    int status = 0;

    /** The body parsed as JSON, whatever the status; void without an answer, for an empty
        body or one that is not JSON.
    */
    juce::var json;

    /** The body's "code" and "message" texts, only when the status is outside 200-299. */
    juce::String code;
    juce::String message;

    bool succeeded() const { return status >= 200 && status <= 299; }
};

/** The header that carries the access token. */
inline constexpr const char* tokenHeaderName = "X-Orvo-Velm-Token";

/** The longest answer body read from the API. */
inline constexpr juce::int64 maxApiBodyBytes = 64 * 1024 * 1024;

/** The longest one API call may take from start to end. */
inline constexpr int apiDeadlineMs = 60000;

/** Calls `apiBase` + `path` with the program's headers and a JSON body sent on one line.
    No redirect is followed and no call is repeated. An empty `token` sends no token
    header. A call that has not finished after `deadlineMs` ends with status 0, however
    steadily the site trickles. Blocks until the answer is read: call it from background
    threads only. Safe on several threads at once.
*/
ApiResult apiRequest (const juce::String& method, const juce::String& path,
                      const std::optional<juce::var>& body = std::nullopt, const juce::String& token = {},
                      const juce::String& tokenHeader = tokenHeaderName, int deadlineMs = apiDeadlineMs);

/** "Orvo Velm could not reach " + the site's host + "." */
juce::String couldNotReachSite();

/** "No connection to " + the site's host + "." */
juce::String noConnectionToSite();
} // namespace velm
