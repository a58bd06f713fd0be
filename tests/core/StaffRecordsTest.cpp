/*
 * Checks the plain functions behind the staff console, without a server. The parse functions turn
 * the site's JSON into records and drop entries they cannot use instead of failing the whole
 * answer. The staff functions check input, build the request for a search and choose the sentence
 * shown for a failed call.
 */
#include "model/StaffRecords.h"
#include "state/StaffActions.h"
#include "net/StaffSession.h"

#include <gtest/gtest.h>

namespace velm
{
TEST (StaffRecords, ReadersLeaveOutWhatCannotBeShown)
{
    // A customer needs an email and an order needs an id. Of the four customers "No address" and
    // the bare array go, leaving two; of Ada's four orders the one with only a total and the plain
    // string go, leaving "1042" and 7.
    auto customers = parseStaffCustomers (juce::JSON::parse (R"({"customers": [
        {"id": "c1", "name": "Ada", "email": "ada@example.com",
         "orders": [{"id": "1042", "date": 1700000000, "total": "$149.00", "items": ["Velm Verb"]},
                    {"total": "$1"}, "not an order", {"id": 7}]},
        {"name": "No address"},
        ["not", "a", "customer"],
        {"email": "bo@example.com", "orders": {"id": "x"}}
    ]})"));

    ASSERT_EQ (customers.size(), 2u);
    ASSERT_EQ (customers[0].orders.size(), 2u);
    EXPECT_EQ (customers[0].orders[0].items, juce::StringArray ("Velm Verb"));
    EXPECT_EQ (customers[0].orders[0].date, 1700000000);
    // A numeric id is kept as its text.
    EXPECT_EQ (customers[0].orders[1].id, "7");
    EXPECT_EQ (customers[1].email, "bo@example.com");
    // Orders given as an object instead of an array count as none, and the customer itself stays.
    EXPECT_TRUE (customers[1].orders.empty());

    auto betas = parseStaffBetas (juce::JSON::parse (R"({"betas": [
        {"slug": "velm-lab", "open": true, "testers": ["a@example.com", "", 5]},
        {"name": "No slug"}
    ]})"));

    ASSERT_EQ (betas.size(), 1u);
    // Without a name the slug is shown in its place.
    EXPECT_EQ (betas[0].name, "velm-lab");
    EXPECT_TRUE (betas[0].open);
    // The empty tester is dropped, and the number 5 becomes text.
    EXPECT_EQ (betas[0].testers, juce::StringArray ({ "a@example.com", "5" }));

    // Answers of the wrong shape, at the top level or in the list members, must give empty results
    // and not stop the reader.
    for (auto* answer : { "null", "[]", "\"text\"", R"({"customers": "none", "betas": 3, "entries": {}})" })
    {
        SCOPED_TRACE (answer);
        auto json = juce::JSON::parse (answer);
        EXPECT_TRUE (parseStaffCustomers (json).empty());
        EXPECT_TRUE (parseStaffBetas (json).empty());
        EXPECT_TRUE (parseStaffActivity (json).empty());
        EXPECT_TRUE (parseStaffBeta (json).slug.isEmpty());
    }
}

TEST (StaffRecords, ActivityReadsNewestFirst)
{
    auto entries = parseStaffActivity (juce::JSON::parse (R"({"entries": [
        {"time": 100, "summary": "first"},
        {"time": 300, "summary": "third"},
        {"time": 200, "summary": "second"},
        {"time": 300, "summary": "also third"},
        {"time": 400}
    ]})"));

    juce::StringArray order;

    for (auto& entry : entries)
        order.add (entry.summary);

    // The two entries at 300 keep the order in which they came, so the sort has to be stable. The
    // entry at 400 would be first, but it has no summary and is left out.
    EXPECT_EQ (order, juce::StringArray ({ "third", "also third", "second", "first" }));
}

TEST (StaffActions, AddressesAndSearchesAreCheckedBeforeAnythingIsAsked)
{
    // Spaces around an address are ignored, but one inside it is refused. The domain needs a dot
    // that is neither its first nor its last character.
    const std::pair<const char*, bool> addresses[] = {
        { "ada@example.com", true },  { "  ada@example.com ", true }, { "a.b+c@mail.example.org", true },
        { "ada", false },             { "@example.com", false },      { "ada@", false },
        { "ada@example", false },     { "ada@.com", false },          { "ada@example.", false },
        { "a@b@example.com", false }, { "ada lovelace@example.com", false }, { "<ada@example.com>", false },
        { "", false },
    };

    for (auto& [text, good] : addresses)
    {
        SCOPED_TRACE (text);
        EXPECT_EQ (staff::looksLikeEmail (text), good);
    }

    // Length is counted after trimming: " a " is one character and too short, while two are
    // enough.
    EXPECT_FALSE (staff::isSearchable (" a "));
    EXPECT_TRUE (staff::isSearchable ("ad"));
    EXPECT_FALSE (staff::isSearchable (juce::String::repeatedString ("a", 101)));

    // The query goes into the path escaped, so that it cannot add parameters of its own.
    EXPECT_EQ (staff::findCustomers (" ada&admin=1 #x ").path, "/admin/customers?search=ada%26admin%3D1%20%23x");
}

TEST (StaffActions, FailuresShowTheSitesMessageOrASentenceOfOurs)
{
    auto result = [] (int status, const char* code, const char* message)
    {
        ApiResult r;
        r.status = status;
        r.code = code;
        r.message = message;
        return r;
    };

    // The site's own message wins over the fallback, whatever the status.
    EXPECT_EQ (staff::failureText (result (409, "x", "Already testing."), "ours"), "Already testing.");
    // Status 0 stands for no answer from the site, which has its own sentence.
    EXPECT_EQ (staff::failureText (result (0, "", ""), "ours"), couldNotReachSite());
    EXPECT_EQ (staff::failureText (result (401, StaffSession::lockedCode, ""), "ours"),
               "The staff console is locked. Unlock it to go on.");
    // With no message and no special case to match, the caller's fallback is used.
    EXPECT_EQ (staff::failureText (result (500, "", ""), "ours"), "ours");
}
} // namespace velm
