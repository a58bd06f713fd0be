/*
 * Builds the JSON answers that depend on who is signed in: the profile, the library and the beta
 * list. The account name chooses between two fixed profiles through isStaff(), while library() and
 * betas() take no name and so answer alike for both accounts. The library gives states by slug and
 * leaves names and prices to the catalogue; betas() filters that catalogue and appends the
 * testers' builds.
 */
#include "tools/store/DemoAccount.h"

#include "tools/store/DemoData.h"
#include "tools/store/DemoMarketing.h"
#include "tools/store/JsonBuild.h"
#include "tools/store/TokenRegistry.h"

namespace velm::store::demo
{
namespace
{
// One library row. The slug is the key it shares with the catalogue's records.
struct Holding
{
    const char* slug;
    const char* state;
    // Kept apart from the state, since holding a product does not imply a build: the pre-ordered
    // velm-mod is held but has nothing to download.
    bool canDownload;
};

// The demo catalogue's products as the demo user holds them; the beta product comes from
// "/betas" instead.
const Holding holdings[] = {
    { "velm-verb", "owned", true },       { "velm-drift", "free_public", true }, { "velm-tape", "free_account", true },
    { "velm-comp", "available", false },  { "velm-keys", "subscribed", true },   { "velm-mod", "preorder", false },
    { "velm-grain", "available", false },
};

constexpr juce::int64 secondsPerDay = 24 * 60 * 60;
} // namespace

juce::var account (const std::string& origin)
{
    const juce::String site (origin);
    // Milliseconds become seconds before the days are added: 200 * 86400 = 17280000 seconds, so
    // the renewal lies 200 days ahead of each request.
    auto renewal = juce::Time::currentTimeMillis() / 1000 + 200 * secondsPerDay;

    return jsonObject ({ { "display_name", "Demo User" },
                     { "email", "demo@orvonic.test" },
                     { "account_url", site + "/my-account/" },
                     { "avatar_url", "" },
                     { "admin", false },
                     { "vantry", jsonObject ({ { "available", true },
                                           { "active", true },
                                           { "renews", true },
                                           { "plan", "yearly" },
                                           { "until", renewal },
                                           { "subscribe_url", site + "/vantry/" },
                                           { "manage_url", site + "/my-account/subscriptions/" } }) } });
}

juce::var account (const std::string& origin, const std::string& accountName)
{
    // A name other than the staff account's, even an empty one, gets the demo user's profile.
    if (! isStaff (accountName))
        return account (origin);

    const juce::String site (origin);

    // Without an active subscription the plan, renewal and manage fields are left out rather than
    // sent empty.
    return jsonObject ({ { "display_name", "Demo Staff" },
                         { "email", juce::String (emailOf (accountName)) },
                         { "account_url", site + "/my-account/" },
                         { "avatar_url", "" },
                         { "admin", true },
                         { "vantry", jsonObject ({ { "available", true },
                                                   { "active", false },
                                                   { "subscribe_url", site + "/vantry/" } }) } });
}

bool isStaff (const std::string& accountName)
{
    return accountName == demoStaffAccount;
}

std::string emailOf (const std::string& accountName)
{
    return isStaff (accountName) ? "staff@orvonic.test" : "demo@orvonic.test";
}

juce::var library (const std::string& origin)
{
    juce::Array<juce::var> items;

    for (auto& holding : holdings)
        items.add (
            jsonObject ({ { "slug", holding.slug }, { "state", holding.state }, { "can_download", holding.canDownload } }));

    return jsonObject ({ { "items", items }, { "marketing", marketing (origin, true) } });
}

juce::var betas (const std::string& origin, const std::string& platform, const juce::File& installers)
{
    juce::Array<juce::var> products;
    // Asks for coming-soon products too, which changes nothing here because the status test below
    // keeps "beta" alone. The variable must outlive the loop, as getArray() points into it.
    auto everything = catalogue (origin, platform, true, installers);

    if (auto* all = everything["products"].getArray())
        for (auto& product : *all)
            if (product["status"].toString() == "beta")
                products.add (product);

    auto testersOnly = testerOnlyProducts (origin, platform, installers);

    if (auto* list = testersOnly.getArray())
        products.addArray (*list);

    return jsonObject ({ { "tester", true }, { "products", products } });
}
} // namespace velm::store::demo
