/*
 * Runs AppState refreshes against a local store whose answers are set per path, and checks the
 * resulting connectivity, notices, records and caches. A refresh asks /ping first; that answer
 * decides whether /manifest is asked, and a signed-in state goes on to /me, /library and /betas.
 * The fixture starts with a good ping and a catalogue of one product, and a test overrides single
 * answers before it refreshes. Results are applied on the message loop, so tests wait by running
 * it.
 */
#include "site/SiteConstants.h"
#include "state/AppState.h"
#include "storage/SecretStore.h"
#include "support/TempHome.h"
#include "tools/store/Replies.h"
#include "tools/store/Store.h"

#include <gtest/gtest.h>

namespace velm
{
namespace
{
// Builds a catalogue from slugs separated by commas; "a,b" gives two products with one comma
// between them. The team id has to be the publisher's, or the state refuses the catalogue. Each
// name equals its slug, which lets a test tell a catalogue entry from a beta entry with the same
// slug.
std::string catalogueJson (const juce::String& slugs = "velm-verb")
{
    juce::String products;

    for (auto& slug : juce::StringArray::fromTokens (slugs, ",", ""))
        products << (products.isEmpty() ? "" : ",") << "{\"slug\":\"" << slug << "\",\"name\":\"" << slug
                 << "\",\"status\":\"released\",\"price\":\"49\"}";

    return ("{\"team_id\":\"" + site::publisherId() + "\",\"products\":[" + products + "]}").toStdString();
}

class AppStateTest : public ::testing::Test
{
protected:
    // The state member already exists when this body runs, so the store and the site values are in
    // place before the first refresh but not before the AppState is built.
    AppStateTest()
    {
        EXPECT_TRUE (store.start());
        site::overrideForTesting ({ juce::String (store.origin()), juce::String (store.caFile()) });
        answer ("/ping", 200, "{\"ok\":true}");
        answer ("/manifest", 200, catalogueJson());
    }

    // Releases the state before the server it talks to, and puts the site values back for the
    // tests that follow in the same process.
    ~AppStateTest() override
    {
        state.reset();
        store.stop();
        site::restoreBuildValues();
    }

    // Setting a path again replaces its answer for the requests that follow; several tests change
    // an answer between two refreshes this way. The body is copied into the handler, which
    // outlives the call.
    void answer (const std::string& path, int status, std::string body)
    {
        store.apiRoute ("GET", path, [status, body] (const httplib::Request&, httplib::Response& response) {
            store::reply::json (response, status, body);
        });
    }

    // Stores tokens directly, without a login exchange. It acts on the current state, so a test
    // that builds a new one signs in again.
    void signIn()
    {
        state->auth.storeTokens (juce::JSON::parse (R"({"access_token":"a","refresh_token":"r","expires_in":3600})"));
    }

    void refreshAndWait()
    {
        state->refresh();
        waitUntil ([this] { return state->refreshing.load() == 0; });
    }

    // Gives up after about 2000 times 10 ms, or 20 seconds, and then fails without ending the
    // test. The condition is called once more for the final check, so it must have no side
    // effects.
    void waitUntil (std::function<bool()> done)
    {
        for (int i = 0; i < 2000 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        EXPECT_TRUE (done());
    }

    // Lists the logged requests in order with the API base cut off by its length. It assumes that
    // every logged path starts with that base; a shorter path would make substr throw.
    std::vector<std::string> requestedPaths() const
    {
        std::vector<std::string> paths;

        for (auto& request : store.requests())
            paths.push_back (request.path.substr (std::string (store::apiBasePath).size()));

        return paths;
    }

    test::TempHome home;
    store::Store store;
    std::unique_ptr<AppState> state = std::make_unique<AppState>();
};
} // namespace

TEST_F (AppStateTest, NoPingAnswerIsOfflineAndAsksNothingElse)
{
    // Breaks the ping answer off after a few bytes. No usable answer means offline, and the list
    // of paths must then end with /ping.
    store.apiRoute ("GET", "/ping", [] (const httplib::Request&, httplib::Response& response) {
        store::reply::cutAfter (response, 200, "{\"ok\":true}", 3);
    });

    refreshAndWait();
    EXPECT_EQ (state->connectivity, Connectivity::Offline);
    EXPECT_EQ (state->notice, AppState::offlineNotice);
    EXPECT_EQ (requestedPaths(), std::vector<std::string> { "/ping" });
}

TEST_F (AppStateTest, PingStatusesDecideConnectivity)
{
    struct Case
    {
        int status;
        const char* body;
        Connectivity connectivity;
        const char* notice;
        bool fetchesCatalogue;
    };

    // A 500 still proves that the site is there, so it counts as online, yet no catalogue is
    // fetched; a 503 means unavailable. With this program at 0.2.5, a minimum of 0.3 makes it out
    // of date but the catalogue is still loaded, while a minimum of 0.2.5 is met.
    const Case cases[] = {
        { 500, "{}", Connectivity::Online, "", false },
        { 503, "{}", Connectivity::Unavailable, AppState::unavailableNotice, false },
        { 200, "{\"min_velm_version\":\"0.3\"}", Connectivity::OutOfDate, AppState::outOfDateNotice, true },
        { 200, "{\"min_velm_version\":\"0.2.5\"}", Connectivity::Online, "", true },
        { 200, "{}", Connectivity::Online, "", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.status);
        // One state and one store serve all cases. The log is cleared so that the catalogue count
        // belongs to this case, and the empty notices after the 503 and 0.3 cases check that an
        // old notice is removed.
        store.clearLog();
        answer ("/ping", c.status, c.body);
        refreshAndWait();

        EXPECT_EQ (state->connectivity, c.connectivity);
        EXPECT_EQ (state->notice, c.notice);
        EXPECT_EQ (store.countRequests (std::string (store::apiBasePath) + "/manifest"), c.fetchesCatalogue ? 1u : 0u);
    }
}

TEST_F (AppStateTest, SignedOutAsksOnlyForPingAndCatalogue)
{
    refreshAndWait();
    EXPECT_EQ (requestedPaths(), (std::vector<std::string> { "/ping", "/manifest" }));
    // Index 1 is the catalogue request, which follows the ping.
    EXPECT_EQ (store.requests()[1].query, "include=coming_soon&platform=linux");
    ASSERT_EQ (state->manifest.products.size(), 1u);
    EXPECT_TRUE (state->library.items.empty());
    EXPECT_FALSE (state->hasLibrary);
    EXPECT_TRUE (AppPaths::manifestFile().existsAsFile());
}

TEST_F (AppStateTest, RefusedCatalogueKeepsTheOldOneAndTurnsInstallsOff)
{
    refreshAndWait();
    // The foreign team id is the reason for the refusal. Its product list is empty, so if it were
    // taken over by mistake the count below would be 0 and not 1.
    answer ("/manifest", 200, "{\"team_id\":\"someone-else\",\"products\":[]}");
    refreshAndWait();

    EXPECT_EQ (state->connectivity, Connectivity::Unavailable);
    EXPECT_EQ (state->manifest.products.size(), 1u);
}

TEST_F (AppStateTest, SignedInFetchesAccountLibraryAndBetasAndCachesThem)
{
    // The betas contain one product the catalogue already has and one it lacks, to exercise both
    // ways of merging.
    answer ("/me", 200, "{\"display_name\":\"Ada\"}");
    answer ("/library", 200, "{\"items\":[{\"slug\":\"velm-verb\",\"state\":\"owned\"}]}");
    answer ("/betas", 200, "{\"tester\":true,\"products\":[{\"slug\":\"velm-verb\",\"name\":\"Verb beta\"},"
                           "{\"slug\":\"velm-lab\",\"name\":\"Lab\",\"status\":\"beta\"}]}");
    signIn();
    refreshAndWait();

    EXPECT_EQ (requestedPaths(), (std::vector<std::string> { "/ping", "/manifest", "/me", "/library", "/betas" }));
    EXPECT_TRUE (state->hasLibrary);
    EXPECT_EQ (state->account.displayName, "Ada");
    EXPECT_EQ (state->betaSlugs, (std::vector<juce::String> { "velm-verb", "velm-lab" }));

    // The beta already in the catalogue is not added twice, and gets no second library item.
    ASSERT_EQ (state->manifest.products.size(), 2u);
    // The catalogue's name stays; "Verb beta" would mean that the beta entry had replaced it.
    EXPECT_EQ (state->manifest.products[0].name, "velm-verb");
    // The owned item keeps its place at index 0, and the beta that is not owned is appended with
    // the state "beta".
    ASSERT_EQ (state->library.items.size(), 2u);
    EXPECT_EQ (state->library.items[1].slug, "velm-lab");
    EXPECT_EQ (state->library.items[1].state, "beta");

    // A new state loads the cached library without asking the site.
    state = std::make_unique<AppState>();
    signIn();
    state->loadCache();
    // Nothing was refreshed here, so these values can only come from the cache, which therefore
    // holds the account and the betas along with the library.
    EXPECT_TRUE (state->hasLibrary);
    EXPECT_EQ (state->account.displayName, "Ada");
    EXPECT_EQ (state->betaSlugs.size(), 2u);
}

TEST_F (AppStateTest, BetasOfANonTesterAddNothing)
{
    answer ("/library", 200, "{\"items\":[]}");
    // The flag decides, not the list: a product is offered, but with tester false it must reach
    // neither the catalogue nor the library.
    answer ("/betas", 200, "{\"tester\":false,\"products\":[{\"slug\":\"velm-lab\",\"name\":\"Lab\"}]}");
    signIn();
    refreshAndWait();

    EXPECT_TRUE (state->betaSlugs.empty());
    EXPECT_EQ (state->manifest.products.size(), 1u);
    EXPECT_TRUE (state->library.items.empty());
}

TEST_F (AppStateTest, SessionEndedTellsTheUserOnlyWhenALibraryWasLoaded)
{
    juce::StringArray notices;
    state->onNotice = [&] (const juce::String& title, const juce::String&) { notices.add (title); };

    // Calls the hook directly, as if the session had just ended. Nothing was loaded yet, so
    // running the loop for 50 ms must bring no notice.
    state->auth.onSessionEnded();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_TRUE (notices.isEmpty());

    answer ("/library", 200, "{\"items\":[{\"slug\":\"velm-verb\",\"state\":\"owned\"}]}");
    signIn();
    refreshAndWait();
    ASSERT_TRUE (state->hasLibrary);

    state->auth.onSessionEnded();
    // Clearing happens on the message loop. The further 50 ms leave room for a notice that comes
    // late or twice, which the comparison with a single title would reveal.
    waitUntil ([this] { return ! state->hasLibrary; });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (notices, juce::StringArray { "You were signed out" });
    EXPECT_TRUE (state->library.items.empty());
    // The cached library must go with the session, while the catalogue stays because it does not
    // depend on an account.
    EXPECT_FALSE (SecretStore::readSecret ("library").has_value());
    EXPECT_EQ (state->manifest.products.size(), 1u);
}

// The refresh job finishes and posts its result, but the state is deleted before the message
// loop runs it: the posted step must find the state gone and do nothing (sanitizer builds
// would report a use after free otherwise).
TEST_F (AppStateTest, ResultOfARefreshAfterTheStateIsGoneIsDropped)
{
    state->refresh();

    // Signed out, the catalogue is the last thing a refresh asks for, so the job is nearly done
    // once this request is logged. The loop only yields and does not run messages, which keeps the
    // result from being applied before the state is deleted.
    while (store.countRequests (std::string (store::apiBasePath) + "/manifest") == 0)
        std::this_thread::yield();

    state.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    EXPECT_EQ (store.countRequests (std::string (store::apiBasePath) + "/manifest"), 1u);
}

TEST_F (AppStateTest, CorruptLibrarySecretGivesEmptyRecords)
{
    // The 11 bytes are the text without its closing zero. The secret itself can be read back; it
    // is the JSON inside that does not parse.
    SecretStore::writeSecret ("library", juce::MemoryBlock ("[[[not json", 11));
    signIn();
    state->loadCache();
    EXPECT_FALSE (state->hasLibrary);
    EXPECT_TRUE (state->library.items.empty());
}

TEST_F (AppStateTest, RescanPublishesDetectionForProductsWithSomethingToLook)
{
    // Three products for three cases: "a" has package ids for this platform, "b" has a platform
    // entry without ids, and "c" has no platforms. Only "a" gives the scan something to look up.
    answer ("/manifest", 200, "{\"team_id\":\"" + site::publisherId().toStdString() + "\",\"products\":["
                              "{\"slug\":\"a\",\"platforms\":{\"linux\":{\"version\":\"1.0\",\"pkg_ids\":[\"pkg.a\"]}}},"
                              "{\"slug\":\"b\",\"platforms\":{\"linux\":{\"version\":\"1.0\"}}},"
                              "{\"slug\":\"c\"}]}");
    // Places an install record inside the temporary home. Its file name is the package id followed
    // by _is1.json, and DisplayVersion becomes the installed version.
    auto entries = home.folder().getChildFile (".local/share/Orvonic/uninstall");
    entries.createDirectory();
    entries.getChildFile ("pkg.a_is1.json").replaceWithText ("{\"DisplayVersion\":\"1.0\"}");

    refreshAndWait();
    // The scan publishes its result separately, so a finished refresh does not mean that it is
    // there yet.
    waitUntil ([this] { return ! state->installed.empty(); });
    ASSERT_EQ (state->installed.size(), 1u);
    EXPECT_EQ (state->installed.begin()->first, "a");
    EXPECT_EQ (lowestInstalledVersion (state->installed.begin()->second), "1.0");
}
} // namespace velm
