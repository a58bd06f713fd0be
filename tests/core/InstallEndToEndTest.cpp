/*
 * Walks one product through install, update and uninstall against a local store server, with the
 * real application state doing the work. The fixture starts the server, registers its routes and
 * points the site values at it; a test then refreshes the state, triggers an action and pumps the
 * message loop until the expected result shows. Nearly every check goes through the product
 * action, which is worked out again from the manifest and the installed files. A refresh has to
 * come before the first action, because the manifest entry is dereferenced without a check.
 */
#include "site/SiteConstants.h"
#include "state/AppState.h"
#include "support/TempHome.h"
#include "tools/store/CatalogueRoutes.h"
#include "tools/store/DemoData.h"
#include "tools/store/DownloadRoutes.h"
#include "tools/store/Replies.h"
#include "tools/store/Store.h"

#include <gtest/gtest.h>

namespace velm
{
namespace
{
using Kind = ProductAction::Kind;

// The store's demo catalogue and installers, a signed-in account that owns Velm Verb, and the
// real state with its real download queue: what a user does from the library, without a window.
class InstallEndToEndTest : public ::testing::Test
{
protected:
    InstallEndToEndTest()
    {
        // The server has to be running before its origin is used: the routes and the site override
        // are both built from it.
        EXPECT_TRUE (store.start());
        store::addCatalogueRoutes (store, store.origin());
        store::addDownloadRoutes (store, store.origin(), [] (const httplib::Request& request) {
            return request.get_header_value ("X-Orvo-Velm-Token") == "demo-access" ? store::TokenCheck::valid
                                                                                   : store::TokenCheck::invalid;
        });
        answer ("/me", "{\"display_name\":\"Demo User\",\"email\":\"demo@example.com\"}");
        answer ("/library", "{\"items\":[{\"slug\":\"velm-verb\",\"state\":\"owned\",\"can_download\":true}]}");
        answer ("/betas", "{\"tester\":false}");
        site::overrideForTesting ({ juce::String (store.origin()), juce::String (store.caFile()) });
    }

    ~InstallEndToEndTest() override
    {
        // The state goes before the server stops and before the site values are restored, so
        // nothing it still has running loses either of them halfway.
        state.reset();
        store.stop();
        // The update test publishes 1.4.3 through a function that takes no store, so the version
        // outlives this fixture; a later test expects to start from 1.4.2.
        store::demo::publishVersion ("velm-verb", "1.4.2");
        site::restoreBuildValues();
    }

    void answer (const std::string& path, std::string body)
    {
        store.apiRoute ("GET", path, [body] (const httplib::Request&, httplib::Response& response) {
            store::reply::json (response, 200, body);
        });
    }

    // Makes up to 3000 passes of 10 ms, about 30 seconds. The condition is evaluated once more by
    // the assertion, so it must have no side effects and must keep holding once reached.
    void waitUntil (const std::function<bool()>& done)
    {
        for (int i = 0; i < 3000 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        ASSERT_TRUE (done());
    }

    void refresh()
    {
        state->refresh();
        waitUntil ([this] { return state->refreshing.load() == 0; });
    }

    // Computed anew on each call, so a wait can poll it for changes.
    ProductAction verb() const { return state->productAction (*state->manifest.find ("velm-verb")); }

    // Waits twice, because the job ending and the product showing as installed are separate
    // events. The expected version comes from the manifest, so the same helper serves 1.4.2 and,
    // after a refresh, 1.4.3.
    void installAndWait()
    {
        state->performPrimaryAction ("velm-verb");
        waitUntil ([this] {
            auto job = state->downloads.latestJobFor ("velm-verb");
            return job && DownloadJob::isTerminal (job->state);
        });
        ASSERT_EQ (state->downloads.latestJobFor ("velm-verb")->statusText, "Installed " + state->manifest.find ("velm-verb")->build->version);
        waitUntil ([this] { return verb().kind == Kind::Installed; });
    }

    test::TempHome home;
    store::Store store;
    std::unique_ptr<AppState> state = std::make_unique<AppState>();
};
} // namespace

TEST_F (InstallEndToEndTest, InstallUpdateAndUninstall)
{
    // The access token is the one value the download route accepts.
    state->auth.storeTokens (juce::JSON::parse (R"({"access_token":"demo-access","refresh_token":"r","expires_in":3600})"));
    refresh();
    ASSERT_EQ (state->connectivity, Connectivity::Online);
    ASSERT_EQ (verb().kind, Kind::Install);
    EXPECT_TRUE (verb().enabled);

    installAndWait();
    EXPECT_EQ (verb().detail, "Version 1.4.2");
    EXPECT_TRUE (state->downloads.latestJobFor ("velm-verb")->installed);
    EXPECT_TRUE (home.folder().getChildFile (".vst3/Velm Verb.vst3").isDirectory());

    // The manifest must move ahead of the installed 1.4.2 before an update is offered, hence new
    // installers first and the refresh after them.
    store::demo::publishVersion ("velm-verb", "1.4.3");
    ASSERT_TRUE (store::writeDemoInstallers (store));
    refresh();
    ASSERT_EQ (verb().kind, Kind::Update);
    EXPECT_EQ (verb().detail, "1.4.2 to 1.4.3");

    installAndWait();
    EXPECT_EQ (verb().detail, "Version 1.4.3");

    state->uninstall ("velm-verb");
    // The uninstaller's work is awaited on disk; only then can a rescan find the bundle gone and
    // offer the install again.
    waitUntil ([this] { return ! home.folder().getChildFile (".vst3/Velm Verb.vst3").exists(); });
    state->rescan();
    waitUntil ([this] { return verb().kind == Kind::Install; });
}

TEST_F (InstallEndToEndTest, UninstallerThatIsAFolderOrNotExecutableShowsTheNotice)
{
    refresh();
    juce::StringArray notices;
    state->onNotice = [&] (const juce::String& title, const juce::String& text) { notices.add (title + ": " + text); };

    auto uninstaller = home.folder().getChildFile (".local/share/Orvonic/Velm Verb/uninstall");

    // First a folder stands at the uninstaller's path, then a plain file without the execute bit.
    // The message loop does not run in between, so each notice has to arrive before uninstall()
    // returns.
    uninstaller.createDirectory();
    state->uninstall ("velm-verb");
    uninstaller.deleteRecursively();

    uninstaller.replaceWithText ("#!/bin/sh\ntouch \"$HOME/ran\"\n");
    state->uninstall ("velm-verb");

    ASSERT_EQ (notices.size(), 2);
    EXPECT_EQ (notices[0], "Uninstaller not found: The uninstaller for Velm Verb is not where it was installed. "
                           "Install the plugin again to get it back, then uninstall.");
    EXPECT_FALSE (home.folder().getChildFile ("ran").exists());
}
} // namespace velm
