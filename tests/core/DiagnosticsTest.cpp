/*
 * Checks the text a user copies for support: the program and system lines, the sign-in line, then
 * the tail of the newest log under its file name. DiagnosticsTest points Sources at a folder of
 * its own, so its cases control both the logs and the os-release file. SignedInRunTest instead
 * drives an AppState through a sign-in and a token refresh against the local store server with a
 * file logger installed, and collects the secrets it meets on the way. Its test then builds the
 * text from the default sources and requires that none of those secrets is in it.
 */
#include "state/Diagnostics.h"
#include "app/LogFiles.h"
#include "core/SignInSupport.h"
#include "state/AppState.h"
#include "tools/store/AuthorizePage.h"
#include "tools/store/CatalogueRoutes.h"

#include <gtest/gtest.h>

namespace velm::test
{
namespace
{
/** A log of `count` lines "line 1" ... as the file logger writes them (CR LF), each padded
    to `width` characters.
*/
juce::File writeLog (const juce::File& folder, const juce::String& name, int count, int width = 0)
{
    juce::String text;

    // A width of 0 leaves the lines unpadded, and a count of 0 gives an empty file that still
    // exists.
    for (int i = 1; i <= count; ++i)
        text << juce::String ("line " + juce::String (i)).paddedRight ('.', width) << "\r\n";

    auto file = folder.getChildFile (name);
    // The null line-ending argument makes JUCE write the text unchanged, so the CR LF pairs built
    // above reach the file as they are.
    file.replaceWithText (text, false, false, nullptr);
    return file;
}

juce::StringArray linesOf (const juce::String& text)
{
    // Empty entries are kept, so a final "\n" yields an empty last entry. A CR would stay at the
    // end of its entry, so comparing the result with plain lines also shows that CRs were removed.
    return juce::StringArray::fromTokens (text, "\n", "");
}

class DiagnosticsTest : public ::testing::Test
{
protected:
    DiagnosticsTest()
    {
        sources.logsFolder = home.folder().getChildFile ("Logs");
        sources.logsFolder.createDirectory();
        sources.osRelease = home.folder().getChildFile ("os-release");
        // NAME stands first and differs from PRETTY_NAME, so the expected system line can only
        // come from the second key.
        sources.osRelease.replaceWithText (
            "NAME=\"Debian GNU/Linux\"\nPRETTY_NAME=\"Debian GNU/Linux 12 (bookworm)\"\n");
    }

    TempHome home;
    Diagnostics::Sources sources;
};
} // namespace

TEST_F (DiagnosticsTest, WithoutALogOnlyTheFourHeadLines)
{
    // Files that are not the program's logs do not count.
    sources.logsFolder.getChildFile ("other.log").replaceWithText ("x\n");
    // Has the start of a log's name but not its ending, while other.log has the ending but not the
    // start: both parts must match.
    sources.logsFolder.getChildFile ("velm-notes.txt").replaceWithText ("x\n");

    EXPECT_EQ (Diagnostics::text (false, sources),
               "Orvo Velm 0.2.5\nDebian GNU/Linux 12 (bookworm) 64-bit\nSigned in: no\n");

    sources.logsFolder.deleteRecursively();
    // A logs folder that does not exist gives the same head as one without a matching file. The
    // empty fourth entry comes from the break after the sign-in line.
    EXPECT_EQ (linesOf (Diagnostics::text (true, sources)),
               juce::StringArray ({"Orvo Velm 0.2.5", "Debian GNU/Linux 12 (bookworm) 64-bit", "Signed in: yes", ""}));
}

TEST_F (DiagnosticsTest, TheLogsLastTwoHundredLinesFollowItsName)
{
    struct Case
    {
        const char* name;
        int lines;
        int width;
        // Number of the first line expected in the text: 1 up to 200 lines, above that lines - 200
        // + 1, so 250 lines start at 51.
        int firstKept;
    };

    const Case cases[] = {
        {"short log, copied whole", 150, 0, 1},
        {"exactly the limit", 200, 0, 1},
        {"one line over", 201, 0, 2},
        {"long log, its tail", 250, 0, 51},
        // Long lines put the cut across the reader's blocks.
        {"tail longer than one block", 400, 700, 201},
        {"empty log", 0, 0, 1},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        sources.logsFolder.deleteRecursively();
        sources.logsFolder.createDirectory();
        writeLog (sources.logsFolder, "velm2024-05-01_10-00-00.log", c.lines, c.width);

        auto lines = linesOf (Diagnostics::text (true, sources));
        ASSERT_GE (lines.size(), 5);
        EXPECT_EQ (lines[3], "");
        EXPECT_EQ (lines[4], "velm2024-05-01_10-00-00.log:");

        // Takes off the three head lines, the blank separator and the log's name, leaving only
        // what was copied from the log.
        lines.removeRange (0, 5);
        juce::StringArray expected;

        for (int i = c.firstKept; i <= c.lines; ++i)
            expected.add (juce::String ("line " + juce::String (i)).paddedRight ('.', c.width));

        // An empty log must add nothing after its name, not even a break, because a trailing break
        // would leave an empty entry here.
        EXPECT_EQ (lines, expected);
    }
}

TEST_F (DiagnosticsTest, TheNewestLogByTimeIsTheCurrentRunsWhateverItsName)
{
    auto older = writeLog (sources.logsFolder, "velm2030-01-01_00-00-00.log", 3);
    auto newer = writeLog (sources.logsFolder, "velm2020-01-01_00-00-00.log", 5);
    auto now = juce::Time::getCurrentTime();
    // The two files are written within moments of each other, so their times are set apart
    // explicitly. The names sort the opposite way, which shows that the modification time decides.
    older.setLastModificationTime (now - juce::RelativeTime::hours (2));
    newer.setLastModificationTime (now - juce::RelativeTime::minutes (1));

    EXPECT_EQ (Diagnostics::newestLog (sources.logsFolder), newer);
    EXPECT_TRUE (Diagnostics::text (false, sources)
                     .endsWith ("velm2020-01-01_00-00-00.log:\nline 1\nline 2\nline 3\nline 4\nline 5"));
}

TEST_F (DiagnosticsTest, TheSystemIsNamedByOsRelease)
{
    struct Case
    {
        const char* content;
        const char* expected;
    };

    // Quotes of either kind are removed, an unquoted value is taken as it is, backslash escapes
    // inside double quotes are undone and a CR before the break is dropped. A commented line, an
    // empty value or an empty file falls back to "Linux".
    const Case cases[] = {
        {"PRETTY_NAME=\"Fedora Linux 40 (Workstation Edition)\"\n", "Fedora Linux 40 (Workstation Edition)"},
        {"PRETTY_NAME='Arch Linux'\n", "Arch Linux"},
        {"PRETTY_NAME=Gentoo\n", "Gentoo"},
        {"PRETTY_NAME=\"Say \\\"hi\\\" \\$HOME\"\n", "Say \"hi\" $HOME"},
        {"ID=debian\r\nPRETTY_NAME=\"Debian GNU/Linux 12\"\r\n", "Debian GNU/Linux 12"},
        {"# PRETTY_NAME=\"Commented\"\nNAME=Debian\n", "Linux"},
        {"PRETTY_NAME=\"\"\n", "Linux"},
        {"", "Linux"},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.content);
        sources.osRelease.replaceWithText (c.content);
        EXPECT_EQ (Diagnostics::systemName (sources.osRelease), c.expected);
    }

    // A missing file falls back in the same way, and the full text keeps its system line.
    EXPECT_EQ (Diagnostics::systemName (home.folder().getChildFile ("missing")), "Linux");
    sources.osRelease.deleteFile();
    EXPECT_TRUE (Diagnostics::text (false, sources).startsWith ("Orvo Velm 0.2.5\nLinux 64-bit\n"));
}

TEST (Diagnostics, TheNoticeNamesTheSupportAddress)
{
    EXPECT_EQ (Diagnostics::copiedNotice(), "Paste them into your email to " + site::supportEmail() + ".");
    // The check above takes the address from the same function, so it would also pass with an
    // empty address; this one would not.
    EXPECT_TRUE (site::supportEmail().contains ("@"));
}

//==============================================================================
namespace
{
/** A signed-in run of the real program against the store: the browser sign-in through the
    site's page, a refresh of the account, a token refresh, all logged to a real log file.
*/
class SignedInRunTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        // The registry is shared by the whole process, so it is cleared before and after each test
        // to keep tokens from leaking between tests.
        store::TokenRegistry::shared().reset();
        StoreFixture::SetUp();
        store::addCatalogueRoutes (server, server.origin());
        store::addAuthRoutes (server, server.origin());
        // The AppState is a member and already exists by now, so anything it logs while being
        // constructed is not in this file.
        logger = LogFiles::createLogger (AppPaths::logsFolder());
        juce::Logger::setCurrentLogger (logger.get());
    }

    void TearDown() override
    {
        // The program's state goes first, while the logger and the server are still there for it.
        // JUCE holds the current logger as a plain pointer, so that is cleared before the logger
        // is destroyed.
        state.reset();
        juce::Logger::setCurrentLogger (nullptr);
        logger.reset();
        StoreFixture::TearDown();
        store::TokenRegistry::shared().reset();
    }

    void waitUntil (const std::function<bool()>& done)
    {
        // Runs the message loop in slices of 10 ms, at most 3000 of them or about 30 seconds, so
        // that callbacks posted to this thread can run. After a timeout the check below fails, but
        // the test goes on.
        for (int i = 0; i < 3000 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        EXPECT_TRUE (done());
    }

    /** The user approves the sign-in on the site's page in a browser that carries a cookie;
        the address the site sends the browser back to.
    */
    juce::String approve (const juce::URL& link)
    {
        httplib::SSLClient browser ("127.0.0.1", server.port());
        browser.set_ca_cert_path (server.caFile().c_str());
        browser.enable_server_certificate_verification (true);
        httplib::Headers headers {{"Cookie", browserCookie}};

        // Leaves only the path and query, since the client already knows the host and port.
        auto target = link.toString (true).fromFirstOccurrenceOf (juce::String (server.origin()), false, false);
        auto page = browser.Get (target.toStdString().c_str(), headers);

        if (! page || page->status != 200)
            return {};

        // Cookies the page sets are secrets too. Only the value is kept: "a=b; Path=/" gives "b".
        for (auto& [name, value] : page->headers)
            if (juce::String (name).equalsIgnoreCase ("Set-Cookie"))
                secrets.add (juce::String (value)
                                 .upToFirstOccurrenceOf (";", false, false)
                                 .fromFirstOccurrenceOf ("=", false, false));

        httplib::Params form;

        // Sends the link's own parameters back with the decision, as the page's form would.
        for (int i = 0; i < link.getParameterNames().size(); ++i)
            form.emplace (link.getParameterNames()[i].toStdString(), link.getParameterValues()[i].toStdString());

        form.emplace ("decision", "approve");
        auto answer = browser.Post (store::authorizePath, headers, form);
        // The client does not follow redirects unless told to, so the address can be read from the
        // 302 answer. Any other outcome gives an empty string, which the caller's check for
        // "code=" catches.
        return answer && answer->status == 302 ? juce::String (answer->get_header_value ("Location")) : juce::String();
    }

    const std::string browserCookie = "wp_session=cookie-3f9a77c1d2e4b5a6; orvo_cart=cookie-91b2c3d4e5f60718";
    std::unique_ptr<juce::FileLogger> logger;
    TempHome home;
    std::unique_ptr<AppState> state = std::make_unique<AppState>();
    // Starts with the two values inside browserCookie; a change to one must be made in the other.
    juce::StringArray secrets {"cookie-3f9a77c1d2e4b5a6", "cookie-91b2c3d4e5f60718"};
};
} // namespace

TEST_F (SignedInRunTest, DiagnosticsHoldNoneOfTheSessionsSecrets)
{
    // Must be in place before signIn, because the link is read back from it.
    StandInOpener opener (home.folder());
    state->signIn();

    auto link = opener.openedLink();
    ASSERT_TRUE (link.has_value());
    secrets.add (parameter (*link, "state"));
    secrets.add (parameter (*link, "code_challenge"));

    auto back = approve (*link);
    ASSERT_TRUE (back.contains ("code=")) << back;
    secrets.add (back.fromFirstOccurrenceOf ("code=", false, false).upToFirstOccurrenceOf ("&", false, false));

    auto port = receiverPort (*link);
    auto target = "/" + back.fromFirstOccurrenceOf ("://", false, false).fromFirstOccurrenceOf ("/", false, false);
    // The request carries the browser's cookies to the program's own receiver, so the checks at
    // the end cover what it logs about incoming requests.
    auto request = "GET " + target.toStdString() + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string (port) +
                   "\r\nCookie: " + browserCookie + "\r\nUser-Agent: Mozilla/5.0\r\n\r\n";
    exchangeRaw (port, request);

    // The two flags alone do not show that the account has arrived; the display name does.
    waitUntil ([this]
               { return ! state->signingIn && state->refreshing == 0 && state->account.displayName.isNotEmpty(); });
    auto first = state->auth.snapshot();

    // The site ends the access token early: the next refresh rotates both tokens.
    store::TokenRegistry::shared().expireAccessTokens();
    state->refresh();
    waitUntil ([this] { return state->refreshing == 0; });
    auto second = state->auth.snapshot();

    ASSERT_TRUE (first.accessToken.isNotEmpty() && first.refreshToken.isNotEmpty());
    // Proves that the tokens were rotated. Otherwise the second snapshot would repeat the first
    // and the check would cover one pair only.
    ASSERT_NE (second.refreshToken, first.refreshToken);

    for (auto& token : {first.accessToken, first.refreshToken, second.accessToken, second.refreshToken})
        secrets.add (token);

    // The verifier and the refresh tokens sent appear in the bodies of the token requests. A body
    // lacking one of these members yields an empty string.
    for (auto& exchange : server.requests())
        if (exchange.path == api ("/token"))
            for (auto* member : {"code_verifier", "refresh_token"})
                secrets.add (juce::JSON::parse (juce::String (exchange.body))[member].toString());

    // Every text contains the empty string, so one left in the list would fail the check below for
    // no reason.
    secrets.removeEmptyStrings();

    auto text = Diagnostics::text (state->auth.isSignedIn());
    EXPECT_TRUE (text.contains ("\nSigned in: yes\n"));
    // The log of this run was read, with what it says about the sign-in.
    EXPECT_TRUE (text.contains (Diagnostics::newestLog (AppPaths::logsFolder()).getFileName() + ":\n"));
    EXPECT_TRUE (text.contains ("\nsign-in: done")) << text;

    for (auto& secret : secrets)
        EXPECT_FALSE (text.contains (secret)) << secret;

    // Wider than the list of values: not even the header's name may appear, in any case.
    EXPECT_FALSE (text.containsIgnoreCase ("cookie")) << text;
}
} // namespace velm::test
