#include "site/SiteConstants.h"
#include "state/AppState.h"
#include "support/TempHome.h"
#include "tools/store/CatalogueRoutes.h"
#include "tools/store/EventRoutes.h"
#include "tools/store/Replies.h"
#include "tools/store/Store.h"

#include <gtest/gtest.h>

namespace velm
{
namespace
{
class AppStateMessagesTest : public ::testing::Test
{
protected:
    AppStateMessagesTest()
    {
        // A constructor cannot use the fatal ASSERT macros, so a failed start is only reported.
        // Starting comes first because the routes and the site override below use the store's
        // origin.
        EXPECT_TRUE (store.start());
        store::addCatalogueRoutes (store, store.origin());
        // Accepts just the access token "a", the one the upload test stores.
        store::addEventRoutes (store, events, false, [] (const httplib::Request& r) {
            return r.get_header_value ("X-Orvo-Velm-Token") == "a" ? store::TokenCheck::valid : store::TokenCheck::invalid;
        });
        // The text is read when the request arrives, not when the route is added, so the handler
        // depends on this fixture being alive.
        store.apiRoute ("GET", "/library", [this] (const httplib::Request&, httplib::Response& response) {
            store::reply::json (response, 200, libraryJson);
        });
        site::overrideForTesting ({ juce::String (store.origin()), juce::String (store.caFile()) });
    }

    ~AppStateMessagesTest() override
    {
        // The state goes first so that it makes no more use of the store. The store is then
        // stopped by hand because its library handler reads libraryJson, a member that would be
        // destroyed before the store.
        state.reset();
        store.stop();
        site::restoreBuildValues();
    }

    void refreshAndWait()
    {
        state->refresh();

        // The message loop has to run for the refresh to finish. It gives up after about 2000
        // times 10 ms, or 20 seconds, without reporting a failure; the checks that follow would
        // show it.
        for (int i = 0; i < 2000 && state->refreshing.load() != 0; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    test::TempHome home;
    store::Store store;
    std::shared_ptr<store::EventLog> events = std::make_shared<store::EventLog>();
    std::string libraryJson = R"({"items":[],"marketing":{"v":1,"campaign":"spring","inbox":[
        {"id":"m1","title":"One"},{"id":"m2","title":"Two"},{"id":"m3","title":"Three"}]}})";
    std::unique_ptr<AppState> state = std::make_unique<AppState>();
};
} // namespace

TEST_F (AppStateMessagesTest, SignedOutShowsTheCataloguesCampaignAndQueuesNothing)
{
    refreshAndWait();
    EXPECT_EQ (state->currentMarketing().campaign, "demo");
    EXPECT_FALSE (state->currentMarketing().inbox.empty());

    // These calls would each queue an event when signed in. Signed out, the dismissal is still
    // remembered in the state, but the upload has nothing to send and makes no request.
    state->markAllRead();
    state->dismiss ("hero");
    state->uploadEvents();
    EXPECT_TRUE (state->isDismissed ("hero"));
    EXPECT_EQ (store.countRequests (std::string (store::apiBasePath) + "/events"), 0u);
}

TEST_F (AppStateMessagesTest, UploadSendsOneBatchInOrderAndEmptiesTheQueue)
{
    // Must precede the refresh, since only a signed-in refresh brings in the library's campaign
    // and its three messages.
    state->auth.storeTokens (juce::JSON::parse (R"({"access_token":"a","refresh_token":"r","expires_in":3600})"));
    refreshAndWait();
    ASSERT_EQ (state->currentMarketing().campaign, "spring");
    ASSERT_EQ (state->unreadCount(), 3);

    // Marking three messages as read gives a single "shown" event for the inbox slot, so the three
    // actions make three events.
    state->markAllRead();
    state->dismiss ("banner");
    state->recordEvent ("clicked", "card-bundle", "velm-verb");
    state->uploadEvents();

    auto received = events->events();
    ASSERT_EQ (received.size(), 3u);
    EXPECT_EQ (received[0]["e"].toString(), "shown");
    EXPECT_EQ (received[0]["slot"].toString(), "inbox");
    EXPECT_EQ (received[1]["e"].toString(), "dismissed");
    EXPECT_EQ (received[2]["e"].toString(), "clicked");
    EXPECT_EQ (received[2]["slug"].toString(), "velm-verb");
    EXPECT_EQ (received[2]["campaign"].toString(), "spring");
    EXPECT_EQ (store.countRequests (std::string (store::apiBasePath) + "/events"), 1u);

    // The first upload emptied the queue, so the second makes no request and the count stays at 1.
    state->uploadEvents();
    EXPECT_EQ (store.countRequests (std::string (store::apiBasePath) + "/events"), 1u);
    EXPECT_EQ (state->unreadCount(), 0);
}

TEST_F (AppStateMessagesTest, UrlActionsGetTheCampaignAndGoThroughTheLinkGuard)
{
    auto bin = home.folder().getChildFile ("bin");
    bin.createDirectory();
    auto record = home.folder().getChildFile ("opened.txt");
    auto opener = bin.getChildFile ("xdg-open");
    // The script appends the address it is given, so a second opened link would add a line and
    // break the comparison at the end.
    opener.replaceWithText ("#!/bin/sh\nprintf '%s\\n' \"$1\" >> '" + record.getFullPathName() + "'\n", false, false, "\n");
    opener.setExecutePermission (true);
    auto path = juce::SystemStats::getEnvironmentVariable ("PATH", {});
    setenv ("PATH", (bin.getFullPathName() + ":" + path).toRawUTF8(), 1);

    refreshAndWait();
    // The site link already has a query, so the campaign values must be joined on with & and not
    // with a second question mark. The foreign address must leave no line in the record.
    Marketing::Action siteLink { "url", {}, store.origin() + "/shop/?a=1", "Shop" };
    Marketing::Action elsewhere { "url", {}, "https://example.com/", "Elsewhere" };
    state->performMarketing (siteLink, "banner");
    state->performMarketing (elsewhere, "banner");

    // The opener's line is complete once its line feed is there.
    for (int i = 0; i < 500 && ! record.loadFileAsString().endsWithChar ('\n'); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    setenv ("PATH", path.toRawUTF8(), 1);
    EXPECT_EQ (record.loadFileAsString().trim(), juce::String (store.origin()) + "/shop/?a=1&src=velm&campaign=demo");
}
} // namespace velm
