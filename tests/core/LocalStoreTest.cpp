#include "core/StoreFixture.h"
#include "net/ApiClient.h"
#include "support/TempHome.h"
#include "model/Marketing.h"
#include "tools/store/ArtworkRoutes.h"
#include "tools/store/CatalogueRoutes.h"
#include "tools/store/DemoMarketing.h"

#include <velm/BuildSettings.h>

namespace velm::test
{
namespace
{
const juce::var* findProduct (const juce::var& catalogue, const juce::String& slug)
{
    if (auto* products = catalogue["products"].getArray())
        for (auto& product : *products)
            if (product["slug"].toString() == slug)
                return &product;

    return nullptr;
}
} // namespace

// The program as built, with no test values, against the store as built.
TEST (LocalStore, DefaultBuildReachesTheDemoStore)
{
    velm::store::Store server;
    ASSERT_TRUE (server.start());
    auto origin = "https://localhost:" + std::to_string (server.port());
    velm::store::addCatalogueRoutes (server, origin);
    ScopedSite site ({ juce::String (origin), {}, {}, {} });

    auto ping = apiRequest ("GET", "/ping");
    EXPECT_EQ (ping.status, 200);
    EXPECT_TRUE (ping.json.hasProperty ("min_velm_version"));

    auto manifest = apiRequest ("GET", "/manifest?include=coming_soon&platform=linux");
    EXPECT_EQ (manifest.status, 200);
    EXPECT_EQ (manifest.json["team_id"].toString(), build::publisherId);
}

class LocalStoreTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        StoreFixture::SetUp();
        velm::store::addCatalogueRoutes (server, server.origin());
    }

    juce::var catalogue (const juce::String& query)
    {
        auto result = apiRequest ("GET", "/manifest?" + query);
        EXPECT_EQ (result.status, 200);
        return result.json;
    }
};

TEST_F (LocalStoreTest, CatalogueHoldsEveryProductState)
{
    auto json = catalogue ("include=coming_soon&platform=linux");

    struct Case
    {
        const char* slug;
        const char* status;
        const char* price;
        bool requiresAccount;
        bool hasBuild;
    };

    const Case cases[] = {
        { "velm-verb", "released", "49", true, true },    // owned by the demo account
        { "velm-drift", "released", "0", false, true },   // free to the public
        { "velm-tape", "released", "0", true, true },     // free with an account
        { "velm-comp", "released", "79", true, true },    // paid, on sale
        { "velm-keys", "released", "129", true, true },   // subscribed
        { "velm-mod", "preorder", "59", true, false },
        { "velm-grain", "coming_soon", "", true, false },
        { "velm-lab", "beta", "0", true, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.slug);
        auto* product = findProduct (json, c.slug);
        ASSERT_NE (product, nullptr);
        EXPECT_EQ ((*product)["status"].toString(), c.status);
        EXPECT_EQ ((*product)["price"].toString(), c.price);
        EXPECT_EQ ((bool) (*product)["requires_account"], c.requiresAccount);

        auto build = (*product)["platforms"]["linux"];
        EXPECT_EQ (build.getDynamicObject() != nullptr, c.hasBuild);

        if (c.hasBuild)
        {
            EXPECT_EQ (build["team_id"].toString(), build::publisherId);
            EXPECT_TRUE (build["filename"].toString().endsWith ("-Linux.run"));
        }
    }

    EXPECT_TRUE ((*findProduct (json, "velm-mod"))["launch_date"].toString().isNotEmpty());
    EXPECT_EQ (json["products"].size(), (int) std::size (cases));
}

TEST_F (LocalStoreTest, CatalogueFollowsItsQuery)
{
    auto released = catalogue ("platform=linux");
    EXPECT_EQ (findProduct (released, "velm-grain"), nullptr);
    EXPECT_NE (findProduct (released, "velm-verb"), nullptr);

    auto otherPlatform = catalogue ("include=coming_soon&platform=windows");
    EXPECT_EQ ((*findProduct (otherPlatform, "velm-verb"))["platforms"]["linux"].getDynamicObject(), nullptr);
}

TEST (LocalStore, BuildsDescribeTheInstallerFilesInTheStoreFolder)
{
    TempHome home;
    auto folder = home.folder().getChildFile ("store");
    velm::store::Store server ({ folder.getFullPathName().toStdString() });
    ASSERT_TRUE (server.start());
    velm::store::addCatalogueRoutes (server, server.origin());
    ScopedSite site ({ juce::String (server.origin()), juce::String (server.caFile()), {}, {} });

    auto installers = folder.getChildFile ("installers");
    ASSERT_TRUE (installers.createDirectory());
    ASSERT_TRUE (installers.getChildFile ("VelmVerb-1.4.2-Linux.run").replaceWithText ("abc"));

    auto json = apiRequest ("GET", "/manifest?platform=linux").json;
    auto verb = (*findProduct (json, "velm-verb"))["platforms"]["linux"];
    auto comp = (*findProduct (json, "velm-comp"))["platforms"]["linux"];

    EXPECT_EQ ((int) verb["size_bytes"], 3);
    EXPECT_EQ (verb["sha256"].toString(), "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad");
    EXPECT_EQ ((int) comp["size_bytes"], 0);
    EXPECT_EQ (comp["sha256"].toString(), "");
}

TEST_F (LocalStoreTest, UnknownRouteGetsTheSiteNotFoundAnswer)
{
    auto result = apiRequest ("GET", "/nothing-here");

    EXPECT_EQ (result.status, 404);
    EXPECT_EQ (result.code, "rest_no_route");
    EXPECT_EQ (server.countRequests (api ("/nothing-here")), 1u);
}

// A picture the campaign names but the store cannot serve would leave a card empty for good.
TEST (LocalStore, EveryPictureOfTheDemoCampaignsIsInTheArtworkFolder)
{
    const std::string origin = "https://localhost:8443";

    for (auto forAccount : { false, true })
    {
        SCOPED_TRACE (forAccount ? "account" : "catalogue");
        auto campaign = parseMarketing (velm::store::demo::marketing (origin, forAccount));
        ASSERT_TRUE (campaign.campaign.isNotEmpty());

        juce::StringArray pictures { campaign.hero.image };

        if (campaign.art.image.isNotEmpty())
            pictures.add (campaign.art.image);

        for (auto& card : campaign.cards)
        {
            if (card.image.isNotEmpty())
                pictures.add (card.image);

            pictures.addArray (card.images);
        }

        for (auto& picture : pictures)
        {
            SCOPED_TRACE (picture);
            ASSERT_TRUE (picture.startsWith (juce::String (origin) + velm::store::artworkPath));
            EXPECT_TRUE (velm::store::demoArtworkFolder()
                             .getChildFile (picture.fromLastOccurrenceOf ("/", false, false))
                             .existsAsFile());
        }
    }
}
} // namespace velm::test
