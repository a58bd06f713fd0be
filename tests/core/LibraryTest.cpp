#include "model/Library.h"

#include <gtest/gtest.h>

namespace velm
{
TEST (LibraryTest, EveryElementBecomesAnItemInOrderEvenWithoutASlug)
{
    auto library = parseLibrary (juce::JSON::parse (R"({"items": [
        {"slug": "wave", "state": "owned", "can_download": true},
        {"state": "available"},
        "not an object",
        {"slug": "drum", "state": "subscribed", "can_download": 1},
        {"slug": "keys", "state": "preorder", "can_download": "true"}]})"));

    ASSERT_EQ (library.items.size(), 5u);
    EXPECT_EQ (library.items[0].slug, "wave");
    EXPECT_EQ (library.items[0].state, "owned");
    EXPECT_TRUE (library.items[0].canDownload);
    EXPECT_EQ (library.items[1].slug, "");
    EXPECT_EQ (library.items[1].state, "available");
    EXPECT_EQ (library.items[2].state, "");
    EXPECT_FALSE (library.items[2].canDownload);
    EXPECT_TRUE (library.items[3].canDownload);
    EXPECT_FALSE (library.items[4].canDownload) << "a string is not a boolean";
}

TEST (LibraryTest, FindIsAnExactCaseSensitiveFirstMatch)
{
    auto library = parseLibrary (juce::JSON::parse (
        R"({"items": [{"slug": "wave", "state": "owned"}, {"slug": "WAVE"}, {"slug": "wave", "state": "beta"}]})"));

    ASSERT_NE (library.find ("wave"), nullptr);
    EXPECT_EQ (library.find ("wave")->state, "owned");
    EXPECT_EQ (library.find ("WAVE"), &library.items[1]);
    EXPECT_EQ (library.find ("wav"), nullptr);
}

TEST (LibraryTest, ItemsThatAreNotAnArrayGiveAnEmptyLibrary)
{
    for (auto* document : { R"({"items": {"slug": "wave"}})", R"({"items": "wave"})", R"([{"slug": "wave"}])", "{}" })
    {
        SCOPED_TRACE (document);
        EXPECT_TRUE (parseLibrary (juce::JSON::parse (document)).items.empty());
    }
}
} // namespace velm
