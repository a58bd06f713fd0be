#include "FuzzInput.h"

#include "site/DeepLink.h"

// Links come from any web page or program that opens an orvo-velm:// address. The router
// unquotes, checks the scheme, splits route and argument and tests the slug, in this order.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace velm;

    auto link = juce::String::createStringFromData (data, (int) juce::jmin (size, (size_t) 1 << 16));
    auto isLink = DeepLink::isDeepLink (DeepLink::unquote (link));
    auto parsed = DeepLink::parse (link);

    if (! isLink)
    {
        fuzz::require (parsed.route.isEmpty() && parsed.argument.isEmpty());
        return 0;
    }

    fuzz::require (! parsed.route.containsAnyOf ("/?#"));
    fuzz::require (! parsed.argument.containsAnyOf ("?#"));
    fuzz::require (! parsed.argument.endsWithChar ('/'));

    if (! DeepLink::isValidSlug (parsed.argument))
        return 0;

    // A product the router would open: a plain slug that reads back the same from a link made of it.
    fuzz::require (parsed.argument.length() <= 64 && parsed.argument.containsOnly ("abcdefghijklmnopqrstuvwxyz0123456789-"));

    if (DeepLink::isValidSlug (parsed.route))
    {
        auto again = DeepLink::parse (juce::String (DeepLink::scheme) + parsed.route + "/" + parsed.argument);
        fuzz::require (again.route == parsed.route && again.argument == parsed.argument);
    }

    return 0;
}
