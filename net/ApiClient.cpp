/*
 * Sends one JSON request to the site's API and reduces whatever happens to an ApiResult. The URL
 * is checked, headers and body are put together, and a single fetch runs; its answer is then
 * parsed. Status 0 covers the cases without a full answer, so callers test the status and need no
 * other error path. No state is shared between calls.
 */
#include "net/ApiClient.h"

#include "site/SiteConstants.h"
#include "net/HttpStream.h"
#include "net/JsonText.h"
#include "platform/PlatformNames.h"

namespace velm
{
namespace
{
constexpr int connectionTimeoutMs = 20000;

// A member that is not text is converted, so a numeric code such as 42 reads as "42"; an absent
// member reads as empty.
juce::String textOf (const juce::var& object, const char* member)
{
    if (object.getDynamicObject() == nullptr)
        return {};

    auto value = object[member];
    return value.isVoid() || value.isUndefined() ? juce::String() : value.toString();
}
} // namespace

ApiResult apiRequest (const juce::String& method, const juce::String& path, const std::optional<juce::var>& body,
                      const juce::String& token, const juce::String& tokenHeader, int deadlineMs)
{
    HttpRequest request;
    request.url = site::apiBase() + path;

    // Checked before the token is added, so the token is never put into a request for an
    // unencrypted URL.
    if (! request.url.startsWith ("https://"))
        return {};

    const juce::String version (identity::applicationVersion);
    request.method = method;
    request.timeoutMs = connectionTimeoutMs;
    request.deadlineMs = deadlineMs;
    // A redirect comes back as its own 3xx status, which counts as not succeeded; the token header
    // is not carried on to another address.
    request.maxRedirects = 0;
    request.maxBodyBytes = maxApiBodyBytes;
    request.headers.add ("Accept: application/json");
    request.headers.add ("X-Orvo-Velm-Version: " + version);
    request.headers.add ("User-Agent: Orvo-Velm/" + version + " (" + platform::names::userAgentSystem + ")");

    if (token.isNotEmpty())
        request.headers.add (tokenHeader + ": " + token);

    if (body.has_value())
    {
        request.headers.add ("Content-Type: application/json");
        auto text = juce::JSON::toString (*body, true);
        // The byte count leaves out the terminating null, so the body is exactly the JSON text.
        request.body = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    auto response = httpFetch (std::move (request));

    // A partly received answer is dropped whole, its status included, so a cut-off 200 cannot pass
    // for success.
    if (! response.complete)
        return {};

    ApiResult result;
    result.status = response.status;
    result.json = parseJsonBytes (response.body);

    if (! result.succeeded())
    {
        result.code = textOf (result.json, "code");
        result.message = textOf (result.json, "message");
    }

    return result;
}

juce::String couldNotReachSite()
{
    return "Orvo Velm could not reach " + site::siteHost() + ".";
}

juce::String noConnectionToSite()
{
    return "No connection to " + site::siteHost() + ".";
}
} // namespace velm
