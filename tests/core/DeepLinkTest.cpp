/*
 * Pins down how DeepLink::parse splits a link into a route and an argument, and which slugs
 * DeepLink::isValidSlug takes.
 */
#include "site/DeepLink.h"

#include <gtest/gtest.h>

namespace velm
{
TEST (DeepLink, RoutesAndArguments)
{
    struct Case
    {
        const char* link;
        const char* route;
        const char* argument;
    };

    // Letters become lower case, and outer spaces, quotes, a trailing slash, query and fragment
    // drop out: "Install/Velm-Verb/" gives "install" and "velm-verb". Another scheme gives two
    // empty strings.
    const Case cases[] = {
        { "orvo-velm://Install/Velm-Verb/", "install", "velm-verb" },
        { "ORVO-VELM://downloads?x=1#top", "downloads", "" },
        { "  \"orvo-velm://install/a-b-c?src=mail\"  ", "install", "a-b-c" },
        { "'orvo-velm://library'", "library", "" },
        { "https://example.com/", "", "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.link);
        auto parsed = DeepLink::parse (c.link);
        EXPECT_EQ (parsed.route, c.route);
        EXPECT_EQ (parsed.argument, c.argument);
    }
}

TEST (DeepLink, SlugRule)
{
    EXPECT_TRUE (DeepLink::isValidSlug ("velm-verb-2"));
    // The length limit is inclusive: 64 characters pass and 65 fail.
    EXPECT_TRUE (DeepLink::isValidSlug (juce::String::repeatedString ("a", 64)));
    EXPECT_FALSE (DeepLink::isValidSlug (juce::String::repeatedString ("a", 65)));
    EXPECT_FALSE (DeepLink::isValidSlug ("velm_verb"));
    EXPECT_FALSE (DeepLink::isValidSlug (""));
    EXPECT_FALSE (DeepLink::isValidSlug ("Velm"));
}
} // namespace velm
