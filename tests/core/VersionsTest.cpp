/*
 * Checks compareVersions with a table of text pairs, each expected to give -1, 0 or 1.
 */
#include "installs/Versions.h"

#include <gtest/gtest.h>

namespace velm
{
TEST (CompareVersions, OrdersVersionTexts)
{
    struct Case
    {
        const char* a;
        const char* b;
        int expected;
    };

    // Parts compare as numbers, missing or empty ones count as 0, and trailing text is ignored:
    // 1.10.0 beats 1.9.9 because 10 > 9, and 1..2 equals 1.0.2.
    const Case cases[] = {
        { "1.10.0", "1.9.9", 1 },
        { "1.9.9", "1.10.0", -1 },
        { "1.2", "1.2.0", 0 },
        { "2", "2.0.0", 0 },
        { "2.0 beta", "2.0", 0 },
        { "1.4.0 release candidate", "1.4.0", 0 },
        { "1.0.0-rc", "1.0", 0 },
        { "", "0", 0 },
        { "", "0.0.1", -1 },
        { "1..2", "1.0.2", 0 },
        { "1.2rc", "1.2", 0 },
        { "v2", "0", 0 },
        { "0.2.10", "0.2.9", 1 },
        { "0.3", "0.2.5", 1 },
        { "-1", "0", -1 },
        { "99999999999999999999999", "1", 1 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.a) + " vs " + c.b);
        EXPECT_EQ (compareVersions (c.a, c.b), c.expected);
    }
}
} // namespace velm
