#include "core/StaffSupport.h"
#include "state/AppState.h"
#include "storage/AppPaths.h"
#include "storage/SecretStore.h"

namespace velm::test
{
namespace
{
class AppStateStaffTest : public StaffFixture
{
protected:
    // The state is released while the server and the opener still exist; the base fixture is torn
    // down afterwards.
    void TearDown() override
    {
        state.reset();
        StaffFixture::TearDown();
    }

    // Runs the message loop until the condition holds, for at most about 2000 times 5 ms, or 10
    // seconds. A failed ASSERT leaves this helper alone, so the calling test carries on after a
    // timeout.
    void pumpUntil (const std::function<bool()>& done)
    {
        for (int i = 0; i < 2000 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        ASSERT_TRUE (done());
    }

    void startAs (const std::string& account)
    {
        state = std::make_unique<AppState>();
        // Set before any unlock starts. The timeout test replaces these values with much shorter
        // ones.
        state->staff.unlockTimings = { 60000, 50, 300 };
        // Title and text are joined as "title: text", the form in which the tests compare a
        // notice.
        state->onNotice = [this] (const juce::String& title, const juce::String& text) { notices.add (title + ": " + text); };
        signInAs (state->auth, account);
        // The rights come with the refresh, so it has to follow the sign-in and be finished before
        // a test asks isStaff().
        state->refresh();
        pumpUntil ([this] { return state->refreshing.load() == 0; });
    }

    // Plays a full unlock: start it, take the link that was opened, approve it as the browser
    // would, then let the message loop finish the exchange. Needs a staff account, as the unlock
    // does not start for others.
    void unlockInBrowser()
    {
        // Drops a link left by an earlier unlock, so that the one read below belongs to this
        // attempt.
        opener.forget();
        state->unlockAdmin();
        ASSERT_TRUE (state->staff.isUnlocking());
        auto link = opener.openedLink();
        ASSERT_TRUE (link.has_value());
        answerInBrowser (server, *link, store::approveAsStaff);
        pumpUntil ([this] { return ! state->staff.isUnlocking(); });
        ASSERT_TRUE (state->staff.isUnlocked());
    }

    /** Sends a request through the state and waits for its answer. */
    ApiResult call (const StaffRequest& request)
    {
        std::optional<ApiResult> answer;
        state->adminCall (request, [&answer] (const ApiResult& result) { answer = result; });
        pumpUntil ([&answer] { return answer.has_value(); });
        // The empty result is for a wait that timed out, where reading the option directly would
        // be undefined.
        return answer.value_or (ApiResult());
    }

    // The folder comes from the base fixture, which is already built at this point.
    StandInOpener opener { home.folder() };
    juce::StringArray notices;
    std::unique_ptr<AppState> state;
};
} // namespace

TEST_F (AppStateStaffTest, OnlyAStaffAccountMayUnlockOrCall)
{
    startAs (store::demoUserAccount);
    EXPECT_FALSE (state->isStaff());

    // For an ordinary account this does nothing, so no request for /token follows.
    state->unlockAdmin();
    EXPECT_FALSE (state->staff.isUnlocking());

    auto refused = call (staff::betaBuilds());
    // The 401 is made up locally: the callback gets an answer like any other, but the server sees
    // no request for /admin/betas.
    EXPECT_EQ (refused.status, 401);
    EXPECT_EQ (refused.code, StaffSession::lockedCode);
    EXPECT_TRUE (requestsFor ("/admin/betas").empty());
    EXPECT_TRUE (requestsFor ("/token").empty());
}

TEST_F (AppStateStaffTest, SignOutEndsTheUnlock)
{
    startAs (store::demoStaffAccount);
    ASSERT_TRUE (state->isStaff());
    unlockInBrowser();
    EXPECT_EQ (call (staff::betaBuilds()).status, 200);

    state->signOut();
    // Waits for both halves of the sign-out, the session and the account record, before looking at
    // the lock.
    pumpUntil ([this] { return ! state->auth.isSignedIn() && state->account.email.isEmpty(); });
    EXPECT_FALSE (state->staff.isUnlocked());
    EXPECT_EQ (call (staff::betaBuilds()).code, StaffSession::lockedCode);
    // The one request is the call made while unlocked; the call after the sign-out was refused
    // without asking the server.
    EXPECT_EQ (requestsFor ("/admin/betas").size(), 1u);
}

TEST_F (AppStateStaffTest, AccountThatLosesItsStaffRightsIsLocked)
{
    startAs (store::demoStaffAccount);
    unlockInBrowser();

    // Replaces the account answer after the unlock. The rights are withdrawn on the server first
    // and reach the state with the next refresh, which must also close the open console.
    server.apiRoute ("GET", "/me", [] (const httplib::Request&, httplib::Response& response) {
        store::reply::json (response, 200, R"({"display_name":"Demo Staff","email":"staff@orvonic.test","admin":false})");
    });
    state->refresh();
    pumpUntil ([this] { return state->refreshing.load() == 0; });

    EXPECT_FALSE (state->isStaff());
    EXPECT_FALSE (state->staff.isUnlocked());
}

TEST_F (AppStateStaffTest, RefusedStaffCallLocksTheConsoleAndSaysSo)
{
    startAs (store::demoStaffAccount);
    unlockInBrowser();
    // A 403 from the server locks the console but leaves the normal sign-in alone. The notice
    // takes its second half from the message in the answer.
    server.apiRoute ("GET", "/admin/activity", [] (const httplib::Request&, httplib::Response& response) {
        store::siteError (response, 403, "orvo_velm_not_staff", "This account has no staff access.");
    });

    EXPECT_EQ (call (staff::activity()).status, 403);
    EXPECT_FALSE (state->staff.isUnlocked());
    EXPECT_TRUE (state->auth.isSignedIn());
    EXPECT_EQ (notices, juce::StringArray ("Staff console locked: This account has no staff access."));

    EXPECT_EQ (call (staff::activity()).code, StaffSession::lockedCode);
    // Still 1, since the repeated call found the console locked and was not sent.
    EXPECT_EQ (requestsFor ("/admin/activity").size(), 1u);
}

TEST_F (AppStateStaffTest, UnlockThatFailsOrTimesOutSaysSo)
{
    startAs (store::demoStaffAccount);
    server.apiRoute ("POST", "/token", [] (const httplib::Request&, httplib::Response& response) {
        store::siteError (response, 400, "invalid_grant", "This staff confirmation could not be completed.");
    });

    // Repeats the steps of unlockInBrowser() by hand, because that helper insists on success at
    // its end and here the token request is refused with 400.
    opener.forget();
    state->unlockAdmin();
    auto link = opener.openedLink();
    ASSERT_TRUE (link.has_value());
    answerInBrowser (server, *link, store::approveAsStaff);
    pumpUntil ([this] { return ! state->staff.isUnlocking(); });
    EXPECT_FALSE (state->staff.isUnlocked());
    EXPECT_EQ (notices, juce::StringArray ("Staff unlock did not finish: This staff confirmation could not be completed."));

    // Cleared so that the last comparison sees the second notice alone.
    notices.clear();
    // The first value drops from 60000 to 100 and nobody answers the link this time, so the
    // attempt can only run out of time.
    state->staff.unlockTimings = { 100, 20, 20 };
    state->unlockAdmin();
    pumpUntil ([this] { return ! state->staff.isUnlocking(); });
    EXPECT_EQ (notices, juce::StringArray ("Staff unlock timed out: Choose Unlock again when you are ready."));
}

TEST_F (AppStateStaffTest, NoStaffTokenInTheLogFileOrOnDiskAfterARun)
{
    auto logFile = AppPaths::logsFolder().getChildFile ("velm-staff-run.log");
    juce::FileLogger fileLog (logFile, "Orvo Velm 0.2.5");
    // The logger is used by address and not owned. It is switched back to the fixture's log before
    // fileLog goes out of scope, and after the state is gone so that its last lines still land in
    // the file.
    juce::Logger::setCurrentLogger (&fileLog);

    startAs (store::demoStaffAccount);
    unlockInBrowser();
    EXPECT_EQ (call (staff::findCustomers ("ada")).status, 200);
    EXPECT_EQ (call (staff::activity()).status, 200);
    state->lockAdmin();
    state.reset();
    juce::Logger::setCurrentLogger (&log);

    auto calls = requestsFor ("/admin/activity");
    ASSERT_EQ (calls.size(), 1u);
    // The token is taken from a recorded request, as the server saw it. Checking the prefix makes
    // sure the searches below look for a real staff token and not for an empty string.
    auto token = juce::String (headerOf (calls[0], "X-Orvo-Velm-Token"));
    ASSERT_TRUE (token.startsWith ("staff-"));

    // Shows that the run was written to this log at all; without it, a search that finds nothing
    // would prove little.
    EXPECT_TRUE (logFile.loadFileAsString().contains ("staff unlock: done"));
    EXPECT_TRUE (filesHolding (home.folder(), token).isEmpty());

    // The only secrets are the session's tokens and the cached library, and neither holds it.
    for (auto& secret : AppPaths::secretsFolder().findChildFiles (juce::File::findFiles, false, "*.bin"))
        EXPECT_TRUE (secret.getFileNameWithoutExtension() == SecretStore::fileStem ("tokens")
                     || secret.getFileNameWithoutExtension() == SecretStore::fileStem ("library"))
            << secret.getFileName();

    // A search through raw bytes would miss a token inside a secret that is not stored as plain
    // text, so both are also read back through SecretStore. A secret that does not exist passes.
    for (auto* name : { "tokens", "library" })
    {
        auto plain = SecretStore::readSecret (name);
        EXPECT_FALSE (plain.has_value() && plain->toString().contains (token)) << name;
    }
}
} // namespace velm::test
