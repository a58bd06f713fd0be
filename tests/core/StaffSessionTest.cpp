/*
 * Drives the staff unlock from the browser link to the calls made with the resulting token,
 * against a local store. An unlock runs on the thread of an UnlockAttempt while the test plays the
 * browser: it picks up the opened link, answers the page and then collects the result. The staff
 * session sits on top of the ordinary sign-in, so a test signs in first, and several check that
 * the sign-in outlives whatever happens to the unlock. Time comes from a variable in the fixture,
 * which lets expiry be tested without waiting.
 */
#include "core/StaffSupport.h"
#include "net/StaffSession.h"
#include "storage/AppPaths.h"
#include "storage/SecretStore.h"

namespace velm::test
{
namespace
{
const AuthSession::SignInTimings quickTimings { 60000, 50, 300 };

/** A staff unlock through the browser; locking the session cancels it. */
class UnlockAttempt final : public BrowserAttempt
{
public:
    // The ticket is taken while the lambda is built, on the calling thread and before the worker
    // starts. A lock() made after construction therefore comes after prepareUnlock(), however late
    // the worker runs.
    explicit UnlockAttempt (StaffSession& staff)
        : BrowserAttempt ([&staff, ticket = staff.prepareUnlock()] (juce::String& error)
                          { return staff.unlock (ticket, error, quickTimings); },
                          [&staff] { staff.lock(); })
    {
    }
};

// Members are built in the order declared: `now` and `session` come before `staff`, which uses
// both.
class StaffSessionTest : public StaffFixture
{
protected:
    /** Unlocks through the site's confirmation page, approved by the staff member. */
    void unlock()
    {
        // Must come before the attempt starts. A link left from an earlier unlock would otherwise
        // be returned at once, and the answer would go to a receiver that has closed.
        opener.forget();
        UnlockAttempt attempt (staff);
        auto link = opener.openedLink();
        ASSERT_TRUE (link.has_value());
        answerInBrowser (server, *link, store::approveAsStaff);
        ASSERT_EQ (attempt.finish(), SignInResult::signedIn) << attempt.errorText;
    }

    /** The staff token as the site last received it. */
    std::string lastStaffToken() const
    {
        // Reads the header from the latest request the server recorded, so a staff call to this
        // path has to come first; without one the result is empty.
        auto betas = requestsFor ("/admin/betas");
        return betas.empty() ? std::string() : headerOf (betas.back(), "X-Orvo-Velm-Token");
    }

    // The clock that `staff` reads. It moves when a test assigns it, and as a plain integer it
    // should change only while no attempt is running on its own thread.
    juce::int64 now = juce::Time::currentTimeMillis();
    AuthSession session;
    StaffSession staff { session, [this] { return now; } };
    StandInOpener opener { home.folder() };
};
} // namespace

TEST_F (StaffSessionTest, UnlockAsksForTheStaffScopeAndKeepsTheTokenApart)
{
    signInAs (session, store::demoStaffAccount);
    // Kept for comparison: the unlock must neither replace nor refresh the session's tokens.
    auto sessionTokens = session.snapshot();
    auto secretsBefore = AppPaths::secretsFolder().findChildFiles (juce::File::findFiles, false);

    opener.forget();
    UnlockAttempt attempt (staff);
    auto link = opener.openedLink();
    ASSERT_TRUE (link.has_value());
    // The scope comes after the other parameters of the sign-in link.
    EXPECT_EQ (link->getParameterNames()[link->getParameterNames().size() - 1], "scope");
    EXPECT_EQ (parameter (*link, "scope"), "admin");

    auto page = answerInBrowser (server, *link, store::approveAsStaff);
    EXPECT_NE (page.find ("<h1>Staff console unlocked</h1>"), std::string::npos) << page;
    ASSERT_EQ (attempt.finish(), SignInResult::signedIn) << attempt.errorText;
    EXPECT_TRUE (staff.isUnlocked());
    // Exact equality works because the clock has not moved since the unlock.
    EXPECT_EQ (staff.millisecondsLeft(), StaffSession::lifetimeMs);

    // The exchange names the scope and comes with the session's token, which it leaves as it was.
    auto exchanges = requestsFor ("/token");
    // One request in total, so signInAs must not have used "/token" itself; the body read below is
    // surely the unlock's.
    ASSERT_EQ (exchanges.size(), 1u);
    auto body = juce::JSON::parse (juce::String (exchanges[0].body));
    EXPECT_EQ (body["scope"].toString(), "admin");
    EXPECT_EQ (body["grant_type"].toString(), "authorization_code");
    EXPECT_EQ (headerOf (exchanges[0], "X-Orvo-Velm-Token"),
               sessionTokens.accessToken.toStdString());
    EXPECT_EQ (session.snapshot().accessToken, sessionTokens.accessToken);
    EXPECT_EQ (session.snapshot().refreshToken, sessionTokens.refreshToken);

    // The token is seen from the server's side, in the header of a real call, so one has to be
    // made before it can be searched for on disk.
    auto answer = staff.call ("GET", "/admin/betas");
    EXPECT_EQ (answer.status, 200);
    auto token = lastStaffToken();
    EXPECT_EQ (juce::String (token).substring (0, 6), "staff-");

    // Nothing of it is on disk: no new secret, the session's own secret unchanged, no file holding it.
    EXPECT_EQ (AppPaths::secretsFolder().findChildFiles (juce::File::findFiles, false).size(), secretsBefore.size());
    auto stored = SecretStore::readSecret ("tokens");
    ASSERT_TRUE (stored.has_value());
    EXPECT_FALSE (stored->toString().contains (token));
    // Searches the whole temporary home, which also covers files outside the secrets folder.
    EXPECT_TRUE (filesHolding (home.folder(), token).isEmpty());
}

TEST_F (StaffSessionTest, UnlockEndsAfterFifteenMinutesWhateverTheSiteSays)
{
    signInAs (session, store::demoStaffAccount);

    struct Case
    {
        std::optional<int> expiresIn;
        juce::int64 lastsMs;
    };

    // The shorter of the site's lifetime and fifteen minutes applies: 900 s is exactly the limit,
    // 3600 s is cut down to it, a missing value falls back to it, and 60 s gives 60000 ms.
    const Case cases[] = {
        { 900, StaffSession::lifetimeMs },
        { 3600, StaffSession::lifetimeMs },
        { std::nullopt, StaffSession::lifetimeMs },
        { 60, 60000 },
    };

    for (auto& c : cases)
    {
        // -1 marks the row in which the site sends no lifetime.
        SCOPED_TRACE (c.expiresIn.value_or (-1));

        // The site's answer is replaced, still with a staff token it accepts.
        server.apiRoute ("POST", "/token", [c] (const httplib::Request& request, httplib::Response& response) {
            // Issued for the session token that came with the request, so the later staff calls
            // are accepted by the store's own routes.
            auto staffToken = store::TokenRegistry::shared().issueStaffToken (request.get_header_value ("X-Orvo-Velm-Token"));
            auto* answer = new juce::DynamicObject();
            answer->setProperty ("access_token", juce::String (staffToken->accessToken));

            if (c.expiresIn.has_value())
                answer->setProperty ("expires_in", *c.expiresIn);

            store::reply::json (response, 200, juce::JSON::toString (juce::var (answer)).toStdString());
        });

        // The previous row left the console expired and the clock advanced, so each row unlocks
        // again and measures from the present value of `now`.
        unlock();
        auto start = now;
        auto calls = requestsFor ("/admin/betas").size();

        // The end is exclusive. With 60 s the console is still open at start + 59999, with 1 ms
        // left, and locked at start + 60000.
        now = start + c.lastsMs - 1;
        EXPECT_TRUE (staff.isUnlocked());
        EXPECT_EQ (staff.millisecondsLeft(), 1);
        EXPECT_EQ (staff.call ("GET", "/admin/betas").status, 200);

        now = start + c.lastsMs;
        EXPECT_FALSE (staff.isUnlocked());
        EXPECT_EQ (staff.millisecondsLeft(), 0);
        // Refused on this side: the 401 carries lockedCode, and the count below grows by one, for
        // the call made before expiry.
        auto refused = staff.call ("GET", "/admin/betas");
        EXPECT_EQ (refused.status, 401);
        EXPECT_EQ (refused.code, StaffSession::lockedCode);
        EXPECT_EQ (requestsFor ("/admin/betas").size(), calls + 1) << "a locked console sends nothing";
    }
}

TEST_F (StaffSessionTest, RefusalOfAStaffCallEndsTheUnlockButNotTheSession)
{
    signInAs (session, store::demoStaffAccount);

    for (auto status : { 401, 403 })
    {
        SCOPED_TRACE (status);
        // Needed in each round, because the refusal in the round before ended the unlock.
        unlock();
        server.apiRoute ("GET", "/admin/activity", [status] (const httplib::Request&, httplib::Response& response) {
            store::siteError (response, status, "orvo_velm_not_staff", "This account has no staff access.");
        });

        auto answer = staff.call ("GET", "/admin/activity");
        EXPECT_EQ (answer.status, status);
        EXPECT_EQ (answer.message, "This account has no staff access.");
        EXPECT_FALSE (staff.isUnlocked());
        EXPECT_TRUE (session.isSignedIn());
        // The code is lockedCode and not the site's "orvo_velm_not_staff", so this second call was
        // answered without asking the site.
        EXPECT_EQ (staff.call ("GET", "/admin/activity").code, StaffSession::lockedCode);
    }

    // Another failure keeps the unlock.
    unlock();
    server.apiRoute ("GET", "/admin/activity", [] (const httplib::Request&, httplib::Response& response) {
        store::siteError (response, 500, "oops", "Something broke.");
    });
    EXPECT_EQ (staff.call ("GET", "/admin/activity").status, 500);
    EXPECT_TRUE (staff.isUnlocked());
}

TEST_F (StaffSessionTest, LockWhileWaitingForTheBrowserCancelsAndKeepsNothing)
{
    signInAs (session, store::demoStaffAccount);
    opener.forget();
    UnlockAttempt attempt (staff);
    auto link = opener.openedLink();
    ASSERT_TRUE (link.has_value());

    // The opened link shows that the worker has reached the browser step, so this lock meets a
    // waiting unlock and not one still to start.
    staff.lock();
    EXPECT_EQ (attempt.finish(), SignInResult::cancelled);
    // Cancelling is the user's own choice and brings no error text.
    EXPECT_EQ (attempt.errorText, "");
    EXPECT_TRUE (answerInBrowser (server, *link, store::approveAsStaff).empty()) << "the receiver is closed";
    EXPECT_FALSE (staff.isUnlocked());
    // The approval came too late to deliver a code, so nothing was exchanged for a token.
    EXPECT_TRUE (requestsFor ("/token").empty());
}

TEST_F (StaffSessionTest, OnlyTheStaffAccountCanUnlock)
{
    signInAs (session, store::demoUserAccount);

    // The page refuses staff access for the demo user at once.
    {
        opener.forget();
        UnlockAttempt attempt (staff);
        auto link = opener.openedLink();
        ASSERT_TRUE (link.has_value());
        // The refusal travels back through the browser as an error on the callback, which is why
        // the attempt ends as declined and not failed.
        auto page = answerInBrowser (server, *link, store::approveAsUser);
        EXPECT_NE (page.find ("<h1>Staff access not confirmed</h1>"), std::string::npos) << page;
        EXPECT_EQ (attempt.finish(), SignInResult::declined);
    }

    // A staff confirmation exchanged with the demo user's session is refused at "/token".
    {
        opener.forget();
        UnlockAttempt attempt (staff);
        auto link = opener.openedLink();
        ASSERT_TRUE (link.has_value());
        // Here the page is approved by the staff account, so a code does come back. The exchange
        // carries the demo user's session token, and that mismatch makes it fail with the site's
        // message.
        answerInBrowser (server, *link, store::approveAsStaff);
        EXPECT_EQ (attempt.finish(), SignInResult::failed);
        EXPECT_EQ (attempt.errorText, "This account has no staff access.");
    }

    EXPECT_FALSE (staff.isUnlocked());
    // Neither refusal may sign the user out.
    EXPECT_TRUE (session.isSignedIn());

    // Signed out, nothing is opened at all.
    session.clearTokens();
    juce::String errorText;
    // Called directly and not through an UnlockAttempt: without a session it returns before any
    // wait for the browser.
    EXPECT_EQ (staff.unlock (staff.prepareUnlock(), errorText), SignInResult::failed);
    EXPECT_EQ (errorText, "Sign in first, then unlock the staff console.");
}
} // namespace velm::test
