/*
 * Feeds JSON texts to parseAccount and checks the fields it fills, then builds accounts by hand to
 * check initials. The texts mix types on purpose, because the parser takes values through the JSON
 * library's conversions and must fall back to defaults where a member has the wrong shape.
 */
#include "model/UserAccount.h"

#include <gtest/gtest.h>

namespace velm
{
TEST (UserAccountTest, ReadsTheAccountAndItsSubscription)
{
    // Booleans come as a number, a word and a real boolean, and "until" as digits in a string;
    // each must still arrive in its field's own type.
    auto account = parseAccount (juce::JSON::parse (R"({
        "display_name": "Ada Lovelace", "email": "ada@example.com", "account_url": "https://s/account",
        "avatar_url": "https://s/ada.png", "admin": true,
        "vantry": {"available": 1, "active": "yes", "renews": false, "plan": "yearly", "until": "1767225600",
                   "subscribe_url": "https://s/subscribe", "manage_url": "https://s/manage"}})"));

    EXPECT_EQ (account.displayName, "Ada Lovelace");
    EXPECT_EQ (account.email, "ada@example.com");
    EXPECT_EQ (account.accountUrl, "https://s/account");
    EXPECT_EQ (account.avatarUrl, "https://s/ada.png");
    EXPECT_TRUE (account.admin);

    const auto& subscription = account.subscription;
    EXPECT_TRUE (subscription.available);
    EXPECT_TRUE (subscription.active) << "the library's conversion reads \"yes\" as true";
    EXPECT_FALSE (subscription.renews);
    EXPECT_EQ (subscription.plan, "yearly");
    EXPECT_EQ (subscription.until, 1767225600);
    EXPECT_EQ (subscription.subscribeUrl, "https://s/subscribe");
    EXPECT_EQ (subscription.manageUrl, "https://s/manage");
}

TEST (UserAccountTest, SubscriptionThatIsNotAnObjectKeepsEveryDefault)
{
    // A string, a boolean, an array, null and a number. The array holds an object with "active"
    // true, which must not be looked into.
    for (auto* vantry : { R"("active")", "true", "[{\"active\": true, \"until\": 5}]", "null", "17" })
    {
        SCOPED_TRACE (vantry);
        auto account = parseAccount (juce::JSON::parse (R"({"display_name": "Ada", "vantry": )" + juce::String (vantry) + "}"));
        const auto& subscription = account.subscription;
        // A malformed subscription does not spoil the rest of the account.
        EXPECT_EQ (account.displayName, "Ada");
        EXPECT_FALSE (subscription.available || subscription.active || subscription.renews);
        EXPECT_EQ (subscription.plan, "");
        EXPECT_EQ (subscription.until, 0);
        EXPECT_EQ (subscription.subscribeUrl, "");
        EXPECT_EQ (subscription.manageUrl, "");
    }
}

TEST (UserAccountTest, AdminUsesTheLibrarysBooleanConversion)
{
    // A number is true unless it is 0, so 0.5 counts as true. A missing member and null both give
    // false.
    const struct
    {
        const char* member;
        bool admin;
    } cases[] = {
        { "", false },          { R"("admin": true)", true }, { R"("admin": 1)", true },
        { R"("admin": 0.5)", true }, { R"("admin": "true")", true }, { R"("admin": "no")", false },
        { R"("admin": null)", false }, { R"("admin": 0)", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.member);
        EXPECT_EQ (parseAccount (juce::JSON::parse ("{" + juce::String (c.member) + "}")).admin, c.admin);
    }
}

TEST (UserAccountTest, InitialsComeFromTheFirstTwoWords)
{
    const struct
    {
        const char* displayName;
        const char* email;
        const char* expected;
    } cases[] = {
        { "ada lovelace", "", "AL" },
        { "", "j.doe-smith@example.com", "JD" },
        { "...", "ada@example.com", "O" },
        { "", "", "O" },
        { "Grace Brewster Murray Hopper", "", "GB" },
        { "  cher  ", "", "C" },
        { "jean_luc-picard", "", "JL" },
        { "", "@example.com", "O" },
        { "ada@home lovelace", "", "A" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.displayName + juce::String (" / ") + c.email);
        UserAccount account;
        account.displayName = juce::String::fromUTF8 (c.displayName);
        account.email = c.email;
        EXPECT_EQ (initials (account), juce::String::fromUTF8 (c.expected));
    }
}
} // namespace velm
