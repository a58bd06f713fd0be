#include "net/ApiClient.h"

#include "site/SiteConstants.h"
#include "net/HttpStream.h"
#include "platform/PlatformNames.h"

namespace velm
{
namespace
{
constexpr int connectionTimeoutMs = 20000;

// juce::JSON parses recursively; far deeper nesting than any answer needs would exhaust
// the stack, so such a body is treated as not JSON.
constexpr int maxJsonNesting = 256;

bool nestingWithin (const juce::MemoryBlock& text, int limit)
{
    auto* bytes = static_cast<const char*> (text.getData());
    int depth = 0;
    char quote = 0;
    bool escaped = false;

    for (size_t i = 0; i < text.getSize(); ++i)
    {
        auto c = bytes[i];

        if (quote != 0)
        {
            if (escaped)
                escaped = false;
            else if (c == '\\')
                escaped = true;
            else if (c == quote)
                quote = 0;
        }
        else if (c == '"' || c == '\'')
        {
            quote = c;
        }
        else if (c == '[' || c == '{')
        {
            if (++depth > limit)
                return false;
        }
        else if (c == ']' || c == '}')
        {
            --depth;
        }
    }

    return true;
}

juce::var parseBody (const juce::MemoryBlock& body)
{
    if (body.isEmpty() || ! nestingWithin (body, maxJsonNesting))
        return {};

    return juce::JSON::parse (juce::String::fromUTF8 (static_cast<const char*> (body.getData()), (int) body.getSize()));
}

juce::String textOf (const juce::var& object, const char* member)
{
    if (object.getDynamicObject() == nullptr)
        return {};

    auto value = object[member];
    return value.isVoid() || value.isUndefined() ? juce::String() : value.toString();
}
} // namespace

ApiResult apiRequest (const juce::String& method, const juce::String& path, const std::optional<juce::var>& body,
                      const juce::String& token, const juce::String& tokenHeader)
{
    HttpRequest request;
    request.url = site::apiBase() + path;

    if (! request.url.startsWith ("https://"))
        return {};

    const juce::String version (identity::applicationVersion);
    request.method = method;
    request.timeoutMs = connectionTimeoutMs;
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
        request.body = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    auto response = httpFetch (std::move (request));

    if (! response.complete)
        return {};

    ApiResult result;
    result.status = response.status;
    result.json = parseBody (response.body);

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
