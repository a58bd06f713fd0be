/*
 * Runs a download queue and a program start against a local store while the machine fails: a
 * process killed in mid-transfer, a limit on file size, a data folder without write bits. A test
 * points the site at the store, serves a link and the bytes behind it, turns the message loop
 * until the job settles, and then checks the job, the files on disk and the Range header of the
 * logged requests. Where a second process is needed, the binary starts itself with the filter of
 * the running test, so such a test looks at its role before anything else. The site override must
 * be in place before a queue or an application state talks to the store.
 */
#include "app/LogFiles.h"
#include "installs/InstallerSteps.h"
#include "platform/Sha256.h"
#include "site/SiteConstants.h"
#include "state/AppState.h"
#include "storage/AppPaths.h"
#include "storage/SecretStore.h"
#include "support/FileSizeLimit.h"
#include "support/TempHome.h"
#include "tools/store/DemoInstallers.h"
#include "tools/store/DownloadRoutes.h"
#include "tools/store/Replies.h"
#include "tools/store/Store.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <sys/stat.h>
#include <unistd.h>

namespace velm
{
namespace
{
using State = DownloadJob::State;

// A test that needs a second process runs this same binary with its own filter; these
// variables tell that process what to be and which store to use.
constexpr const char* roleVariable = "VELM_FAULT_ROLE";
constexpr const char* originVariable = "VELM_FAULT_ORIGIN";
// The second process hands this path and the origin to the site override itself, because it has no
// store object to ask.
constexpr const char* caVariable = "VELM_FAULT_CA";

// An unset variable reads as an empty string, so comparing with a role name is enough to tell the
// second process from the first.
juce::String environment (const char* name)
{
    // getenv gives null for an unset name, and its pointer may go stale after a later setenv or
    // unsetenv, so the value is copied into a String at once.
    const char* value = std::getenv (name);
    return value != nullptr ? juce::String::fromUTF8 (value) : juce::String();
}

// Sets variables for the length of a scope so that a process started inside it inherits them. They
// are removed at the end and not put back to an earlier value, so use it for names this process
// does not have set already.
class ScopedEnvironment final
{
public:
    explicit ScopedEnvironment (const std::map<std::string, std::string>& values)
    {
        for (auto& [name, value] : values)
        {
            // The last argument makes setenv replace a value that is already there.
            setenv (name.c_str(), value.c_str(), 1);
            names.push_back (name);
        }
    }

    ~ScopedEnvironment()
    {
        for (auto& name : names)
            unsetenv (name.c_str());
    }

private:
    std::vector<std::string> names;
};

// Names the test that is running, as in
// --gtest_filter=ReadOnlyDataFolder.StartUpSaysItCannotSaveAndLosesNothing, so the second process
// enters the same test body. googletest has no current test outside a running one, so call this
// from within a test.
juce::String thisTestsFilter()
{
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    return "--gtest_filter=" + juce::String (info->test_suite_name()) + "." + info->name();
}

juce::String thisProgram()
{
    return juce::File::getSpecialLocation (juce::File::currentExecutableFile).getFullPathName();
}

// The installer script and the product take the version and the bundle path from this one record,
// so what is installed and what the job looks for cannot drift apart.
const store::DemoInstall demoInstall { "Velm Verb", "1.4.2", "com.orvonic.velm-verb", "~/.vst3/Velm Verb.vst3",
                                       "~/.local/share/Orvonic/Velm Verb/uninstall" };

// A real installer, long enough that a transfer can be stopped in its middle: the script
// ends before the padding that follows it.
juce::MemoryBlock largeInstaller()
{
    juce::MemoryOutputStream text;
    text << store::demoInstallerScript (demoInstall) << "\nexit 0\n";

    // Each padding line is a shell comment of 2 + 12 * 8 + 1 = 99 bytes. The size is checked
    // before a line is added, so a short script ends up between 1 MiB and 98 bytes above it.
    while (text.getDataSize() < 1024 * 1024)
        text << "# " << juce::String::repeatedString ("padding ", 12) << "\n";

    return text.getMemoryBlock();
}

// Describes the installer by its real size and hash, so altered bytes can be told from the
// published ones. In the kill test both processes call this with largeInstaller() and must get the
// same description, or the second could not resume the partial of the first.
Product productOf (const juce::MemoryBlock& installer)
{
    Product product;
    product.slug = "velm-verb";
    product.name = "Velm Verb";
    PlatformBuild build;
    build.itemSlug = "velm-verb-linux";
    build.version = demoInstall.version;
    build.installerType = "run";
    // partialFile() and finalFile() repeat this name, so the three change together.
    build.filename = "VelmVerb-1.4.2-Linux.run";
    build.sizeBytes = (juce::int64) installer.getSize();
    build.sha256 = platform::Sha256::toHex (platform::Sha256::of (installer));
    build.bundles = { { "VST3", {}, demoInstall.bundlePath, {}, {} } };
    product.build = build;
    return product;
}

// The tests look for unfinished bytes under the .part name and expect the plain name to stay
// absent while the file is incomplete or does not match.
juce::File partialFile() { return AppPaths::downloadsFolder().getChildFile ("VelmVerb-1.4.2-Linux.run.part"); }
juce::File finalFile() { return AppPaths::downloadsFolder().getChildFile ("VelmVerb-1.4.2-Linux.run"); }
// juce::File resolves the leading ~ when the object is made. As a function this follows the home
// folder of the running test, which a constant built at program start would not.
juce::File installedPlugin() { return juce::File ("~/.vst3/Velm Verb.vst3"); }

// The handler keeps its own copy of the product but refers to the store, which therefore has to
// outlive its routes.
void serveDownloadLink (store::Store& store, const Product& product)
{
    store.apiRoute ("POST", "/download", [&store, product] (const httplib::Request&, httplib::Response& response) {
        // The object is reference counted: the juce::var made from it below takes ownership and
        // frees it.
        auto* answer = new juce::DynamicObject();
        answer->setProperty ("url", juce::String (store.origin()) + store::apiBasePath + "/file?item=velm-verb-linux");
        answer->setProperty ("size_bytes", product.build->sizeBytes);
        answer->setProperty ("sha256", product.build->sha256);
        store::reply::json (response, 200, juce::JSON::toString (juce::var (answer), true).toStdString());
    });
}

// Keeps the order of the log, so index 1 is the second attempt and back() the latest. The
// comparison is with the bare route, without the ?item= part that the link carries.
std::vector<store::LoggedRequest> fileRequests (const store::Store& store)
{
    std::vector<store::LoggedRequest> found;

    for (auto& request : store.requests())
        if (request.path == std::string (store::apiBasePath) + "/file")
            found.push_back (request);

    return found;
}

// Polls for up to 6000 rounds of 10 ms, about a minute. Paused counts as settled, so a job that
// pauses reaches the caller's checks at once instead of using up the whole wait.
DownloadJob waitUntilSettled (DownloadQueue& queue, int id)
{
    for (int i = 0; i < 6000; ++i)
    {
        auto job = queue.job (id);

        if (job && (DownloadJob::isTerminal (job->state) || job->state == State::Paused))
            return *job;

        // Turning the loop delivers messages posted to this thread; a plain sleep would hold them
        // back and with them any step of the job that depends on them.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
    }

    // ADD_FAILURE marks the test as failed but does not leave it, so the caller still gets the
    // last known job, or a default one if the id is unknown.
    ADD_FAILURE() << "job " << id << " did not settle";
    return queue.job (id).value_or (DownloadJob {});
}

// Short waits for the installer and the detection poll; the transfer's own rules as shipped.
const InstallerTimings quickInstallerWaits { 30000, 5, 400, 20, 3, 10 };

// The first run of the program in the kill test: it starts the download and waits, until the
// test ends it with SIGKILL.
[[noreturn]] void downloadUntilKilled()
{
    site::overrideForTesting ({ environment (originVariable), environment (caVariable) });
    Settings settings;
    AuthSession auth;
    // Settings and session are declared before the queue, so they are destroyed after it.
    DownloadQueue queue (installerSteps (auth, settings, quickInstallerWaits));
    queue.enqueue (productOf (largeInstaller()), true);
    // Nobody signals this event and -1 means no timeout. The main thread stays blocked here, so
    // the transfer has to advance without its message loop. The abort below keeps the noreturn
    // promise should the wait ever end.
    juce::WaitableEvent().wait (-1);
    std::abort();
}
} // namespace

//==============================================================================
// The program is killed while the first quarter of the installer is on disk, and started again.
TEST (KilledDuringATransfer, TheKeptPartialResumesWithARangeAndIsNeverPromotedWithoutAMatch)
{
    // The role is checked before a home or a store is made: the parent looks for the partial in
    // its own downloads folder, so this process must work there too.
    if (environment (roleVariable) == "download")
        downloadUntilKilled();

    const auto installer = largeInstaller();
    const auto product = productOf (installer);
    // About 256 KiB, roughly sixteen times the 16 KiB that may be lost with the write buffer, so a
    // sizeable partial is left in any case.
    const size_t firstPiece = installer.getSize() / 4;

    // Both rounds are the same up to the kill. Each has its own home and store, so no file and no
    // logged request carries over to the next.
    for (auto damaged : { false, true })
    {
        SCOPED_TRACE (damaged ? "the kept partial was damaged meanwhile" : "the kept partial as it was");
        test::TempHome home;
        store::Store store;
        ASSERT_TRUE (store.start());
        site::overrideForTesting ({ juce::String (store.origin()), juce::String (store.caFile()) });
        serveDownloadLink (store, product);

        auto served = home.folder().getChildFile ("served.run");
        served.replaceWithData (installer.getData(), installer.getSize());
        // A request without a Range gets the first quarter and then stalls, which holds the first
        // run in mid-transfer. The restarted program sends a Range and is served from the file to
        // its end.
        store.apiRoute ("GET", "/file", [&] (const httplib::Request& request, httplib::Response& response) {
            if (request.has_header ("Range"))
                return store::sendFile (request, response, served);

            store.stallAfter (response, 200, std::string (static_cast<const char*> (installer.getData()), installer.getSize()),
                              firstPiece);
        });

        juce::ChildProcess firstRun;
        {
            // The child takes its copy of the environment when it starts, so the variables can go
            // as soon as start() has returned.
            ScopedEnvironment roles ({ { roleVariable, "download" },
                                       { originVariable, store.origin() },
                                       { caVariable, store.caFile() } });
            ASSERT_TRUE (firstRun.start (juce::StringArray { thisProgram(), thisTestsFilter() }));
        }

        // Whatever the program wrote before the kill is on disk; at most its 16 KiB write buffer is lost.
        for (int i = 0; i < 6000 && partialFile().getSize() < (juce::int64) firstPiece - 16384 && firstRun.isRunning(); ++i)
            juce::Thread::sleep (10);

        // Asked before the kill, because a child that had already ended by itself would mean that
        // no transfer was interrupted. It is asserted after the output has been read, so that a
        // failure shows what the child printed.
        auto wasRunning = firstRun.isRunning();
        ASSERT_TRUE (firstRun.kill());
        auto output = firstRun.readAllProcessOutput();
        // The stalled response is let go once the child is dead, so the child cannot receive more
        // than the first piece.
        store.releaseStalled();
        ASSERT_TRUE (wasRunning) << output;

        // The exact length depends on how much of the buffer had been written, so it is measured
        // here and used below to check the Range header.
        auto kept = partialFile().getSize();
        ASSERT_GE (kept, (juce::int64) firstPiece - 16384);
        ASSERT_LE (kept, (juce::int64) firstPiece);
        EXPECT_FALSE (finalFile().exists());

        if (damaged)
        {
            // juce::FileOutputStream opens an existing file without truncating it, so one byte is
            // overwritten and the length stays the same. The resume then looks normal, and the
            // hash of the whole file is what reveals the damage. The stream closes with this
            // block, before the new queue opens the file.
            juce::FileOutputStream stream (partialFile());
            stream.setPosition (1000);
            stream.writeByte ('!');
        }

        // Started again.
        Settings settings;
        AuthSession auth;
        DownloadQueue queue (installerSteps (auth, settings, quickInstallerWaits));
        auto job = waitUntilSettled (queue, queue.enqueue (product, true));

        auto requests = fileRequests (store);
        // One request from each run, also in the damaged round, so a mismatch does not start
        // another download by itself. The assertion also guards the index below.
        ASSERT_EQ (requests.size(), 2u);
        // A partial of 250000 bytes holds offsets 0 to 249999, so the request must say
        // bytes=250000- to fetch nothing twice and skip nothing.
        EXPECT_EQ (requests[1].headers.find ("Range")->second, "bytes=" + std::to_string (kept) + "-");

        if (damaged)
        {
            EXPECT_EQ (job.state, State::Failed);
            EXPECT_EQ (job.statusText, "The download did not match what 127.0.0.1 published, so it was deleted and not installed. Try again.");
            EXPECT_FALSE (installedPlugin().exists());
            EXPECT_FALSE (finalFile().exists());
            // The partial has to go as well, or the next try would resume on top of the damaged
            // bytes.
            EXPECT_FALSE (partialFile().exists());
        }
        else
        {
            EXPECT_EQ (job.state, State::Finished);
            EXPECT_TRUE (job.installed);
            EXPECT_EQ (job.statusText, "Installed 1.4.2");
            EXPECT_TRUE (installedPlugin().isDirectory());
            EXPECT_FALSE (partialFile().exists());
        }

        // The next round starts another store with its own origin, so this one is stopped and the
        // override undone first.
        store.stop();
        site::restoreBuildValues();
    }
}

//==============================================================================
TEST (DiskFillsDuringATransfer, TheJobFailsNamingTheDiskAndTheNextTryWorks)
{
    test::TempHome home;
    store::Store store;
    ASSERT_TRUE (store.start());
    site::overrideForTesting ({ juce::String (store.origin()), juce::String (store.caFile()) });

    const auto installer = largeInstaller();
    const auto product = productOf (installer);
    serveDownloadLink (store, product);
    auto served = home.folder().getChildFile ("served.run");
    // Written before the size limit below begins, because this file is itself three times as large
    // as the limit.
    served.replaceWithData (installer.getData(), installer.getSize());
    store.apiRoute ("GET", "/file", [&] (const httplib::Request& request, httplib::Response& response) {
        store::sendFile (request, response, served);
    });

    Settings settings;
    AuthSession auth;
    DownloadQueue queue (installerSteps (auth, settings, quickInstallerWaits));
    DownloadJob failed;

    {
        // A third of the installer, about 349 KB, so the transfer starts normally and fails
        // partway. The job is waited for inside the block, so the limit cannot be lifted under a
        // running transfer.
        test::ScopedFileSizeLimit full ((juce::int64) installer.getSize() / 3);
        failed = waitUntilSettled (queue, queue.enqueue (product, true));
    }

    EXPECT_EQ (failed.state, State::Failed);
    EXPECT_EQ (failed.statusText, "The disk is full or the download folder is not writable.");
    // Unlike after a hash mismatch, what was written is kept. Its length is taken now because the
    // retry goes on writing to the same file.
    auto kept = partialFile().getSize();
    EXPECT_GT (kept, 0);
    EXPECT_LE (kept, (juce::int64) installer.getSize() / 3);

    // Space is back: the same queue, still running, resumes and installs.
    queue.retry (failed.id);
    // The retried job keeps its id and must have left the Failed state when retry() returns, since
    // this wait gives back a job in a terminal state at once.
    auto job = waitUntilSettled (queue, failed.id);
    EXPECT_EQ (job.state, State::Finished);
    EXPECT_TRUE (job.installed);
    EXPECT_TRUE (installedPlugin().isDirectory());
    EXPECT_EQ (fileRequests (store).back().headers.find ("Range")->second, "bytes=" + std::to_string (kept) + "-");

    store.stop();
    site::restoreBuildValues();
}

//==============================================================================
namespace
{
// The byte count leaves out the terminating null, so the block holds the text alone.
juce::MemoryBlock bytesOf (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// A catalogue with one released product named after its slug. For velm-echo the build is
// velm-echo-linux with the file velm-echo.run and a size of 10, which agrees with the ten bytes
// serveSite sends.
std::string catalogueWith (const juce::String& slug)
{
    return ("{\"team_id\":\"" + site::publisherId() + "\",\"products\":[{\"slug\":\"" + slug + "\",\"name\":\"" + slug
            + "\",\"status\":\"released\",\"platforms\":{\"linux\":{\"item_slug\":\"" + slug
            + "-linux\",\"version\":\"1.0.0\",\"filename\":\"" + slug + ".run\",\"size_bytes\":10,\"sha256\":\"\"}}}]}")
        .toStdString();
}

// The site knows velm-echo, while the files prepared on disk know velm-verb, so the slug found in
// the state tells whether it came from the cache or from a refresh.
void serveSite (store::Store& store)
{
    // The body is copied into the handler, which runs long after this function has returned.
    auto answer = [&store] (const std::string& path, std::string body) {
        store.apiRoute ("GET", path, [body] (const httplib::Request&, httplib::Response& response) {
            store::reply::json (response, 200, body);
        });
    };

    answer ("/ping", "{\"ok\":true}");
    answer ("/manifest", catalogueWith ("velm-echo"));
    answer ("/me", "{\"display_name\":\"Ada\"}");
    answer ("/library", R"({"items": [{"slug": "velm-echo", "state": "owned"}]})");
    answer ("/betas", "{}");
    store.apiRoute ("POST", "/download", [&store] (const httplib::Request&, httplib::Response& response) {
        store::reply::json (response, 200, "{\"url\":\"" + store.origin() + store::apiBasePath
                                               + "/file?item=velm-echo-linux\",\"size_bytes\":10,\"sha256\":\"\"}");
    });
    store.apiRoute ("GET", "/file", [] (const httplib::Request&, httplib::Response& response) {
        response.status = 200;
        response.set_content ("0123456789", "application/octet-stream");
    });
}

// Every file below the folder with its bytes, and every folder, by path.
std::map<juce::String, std::string> contentsOf (const juce::File& folder)
{
    std::map<juce::String, std::string> contents;

    for (auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
    {
        auto path = entry.getFile().getRelativePathFrom (folder);
        juce::MemoryBlock bytes;

        // A folder gets a trailing slash and an empty value, so it cannot be mistaken for an empty
        // file. An empty block may have a null data pointer, so an empty file is given an empty
        // string directly.
        if (entry.isDirectory())
            contents[path + "/"] = {};
        else if (entry.getFile().loadFileAsData (bytes))
            contents[path] = bytes.isEmpty() ? std::string() : std::string (static_cast<const char*> (bytes.getData()), bytes.getSize());
    }

    return contents;
}

// Takes the write bits from the folder and everything in it, or gives the user's back.
void setWritable (const juce::File& folder, bool writable)
{
    auto change = [writable] (const juce::File& file) {
        struct stat info {};
        ::stat (file.getFullPathName().toRawUTF8(), &info);
        // Taking away clears the write bit of user, group and others, so 0644 becomes 0444 and
        // 0755 becomes 0555. Giving back sets the user's bit alone: a file that was 0664 ends as
        // 0644. The mask 07777 below strips the file type, which st_mode also holds.
        auto mode = writable ? (info.st_mode | S_IWUSR) : (info.st_mode & ~(mode_t) 0222);
        ::chmod (file.getFullPathName().toRawUTF8(), mode & 07777);
    };

    // Files first, while their folders can still be reached and changed in any order.
    for (auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFilesAndDirectories))
        change (entry.getFile());

    // The iterator does not visit the folder it starts from. Without this step new files could
    // still be created directly in it.
    change (folder);
}

// The start of the program on a data folder it cannot write, and what it then does.
void startOnAReadOnlyDataFolder (const juce::String& origin, const juce::String& caFile)
{
    test::TempHome home;
    site::overrideForTesting ({ origin, caFile });

    auto data = AppPaths::appDataFolder();
    data.createDirectory();
    // Everything the start will read is written while the folder still allows it, with values the
    // checks below can recognise.
    AppPaths::settingsFile().replaceWithText (Settings::toText ({ true, false, "" }));
    AppPaths::manifestFile().replaceWithText (catalogueWith ("velm-verb"));
    AppPaths::marketingFile().replaceWithText (R"({"usage": false})");
    {
        // This session ends with the block, so the state below must load the stored tokens to
        // count as signed in.
        AuthSession session;
        session.storeTokens (juce::JSON::parse (R"({"access_token":"a1","refresh_token":"r1","expires_in":3600})"));
    }
    SecretStore::writeSecret ("library", bytesOf (R"({"library": {"items": [{"slug": "velm-verb", "state": "owned"}]}, "me": {}})"));

    auto before = contentsOf (data);
    setWritable (data, false);

    {
        // The logger is used without a null test, so createLogger has to return an object even
        // when no log file can be opened, and the line must be accepted without a crash.
        auto logger = LogFiles::createLogger (AppPaths::logsFolder());
        logger->logMessage ("a line that goes nowhere");

        AppState state;
        state.loadCache();
        state.loadMessageState();

        EXPECT_EQ (state.notice, AppState::cannotSaveNotice (data));
        EXPECT_TRUE (state.settings.keepInstallers());
        EXPECT_NE (state.manifest.find ("velm-verb"), nullptr);
        EXPECT_FALSE (state.usageEnabled());
        EXPECT_TRUE (state.auth.isSignedIn());
        EXPECT_NE (state.library.find ("velm-verb"), nullptr);

        // Working on: a refresh with a new catalogue and library, changed choices, a download.
        state.refresh();

        // Waits up to 3000 rounds of 10 ms, half a minute. The check after the loop tells a
        // finished refresh from one that ran out of time.
        for (int i = 0; i < 3000 && state.refreshing.load() > 0; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        EXPECT_EQ (state.refreshing.load(), 0);
        // The fetched catalogue is in use although it cannot be saved, and the notice stays as it
        // was.
        EXPECT_NE (state.manifest.find ("velm-echo"), nullptr);
        EXPECT_EQ (state.notice, AppState::cannotSaveNotice (data));

        state.setUsageEnabled (true);
        state.settings.setKeepInstallers (false);
        EXPECT_FALSE (state.settings.save());

        // The site has a link and ten bytes ready for velm-echo, so the missing write bits are
        // what this download runs into.
        auto id = state.downloads.enqueue (*state.manifest.find ("velm-echo"), false);
        auto job = waitUntilSettled (state.downloads, id);
        EXPECT_EQ (job.statusText, "Orvo Velm cannot write to the download folder.");
    }

    // The state has been destroyed by now, so anything it might write on its way out also met the
    // read-only folder.
    setWritable (data, true);
    // Comparing inside EXPECT_TRUE prints one sentence on failure and not the bytes of all the
    // files.
    EXPECT_TRUE (contentsOf (data) == before) << "the data folder changed";
    site::restoreBuildValues();
}

// File access is judged by the effective user id, so that is the one asked for.
bool runningAsRoot()
{
    return ::geteuid() == 0;
}
} // namespace

// An ordinary user runs the check in this process. Under root it runs in a second process with
// another user id, which reaches the store of the first one through the variables.
TEST (ReadOnlyDataFolder, StartUpSaysItCannotSaveAndLosesNothing)
{
    if (environment (roleVariable) == "read-only")
        return startOnAReadOnlyDataFolder (environment (originVariable), environment (caVariable));

    store::Store store;
    ASSERT_TRUE (store.start());
    serveSite (store);

    if (! runningAsRoot())
        return startOnAReadOnlyDataFolder (juce::String (store.origin()), juce::String (store.caFile()));

    // The administrator writes through any file mode, so the start runs as an ordinary user.
    juce::File setpriv ("/usr/bin/setpriv");

    if (! setpriv.existsAsFile())
        GTEST_SKIP() << "Running as root without setpriv: no way to start the program as a user whom file modes bind.";

    juce::ChildProcess asUser;
    {
        ScopedEnvironment roles ({ { roleVariable, "read-only" },
                                   { originVariable, store.origin() },
                                   { caVariable, store.caFile() } });
        // setpriv changes the real and effective ids, so the child is not root, and --clear-groups
        // drops the groups inherited from root. The bare -- ends setpriv's own options, which
        // keeps the test filter from being read as one of them.
        ASSERT_TRUE (asUser.start (juce::StringArray { setpriv.getFullPathName(), "--reuid=65534", "--regid=65534",
                                                       "--clear-groups", "--", thisProgram(), thisTestsFilter() }));
    }

    // The output is read to its end before the wait: a child blocked on a full pipe would not
    // exit.
    auto output = asUser.readAllProcessOutput();
    asUser.waitForProcessToFinish (60000);

    // The other user may lack access to the folder of this binary. That says nothing about the
    // program, so the test is skipped and not failed.
    if (output.contains ("setpriv: failed to execute"))
        GTEST_SKIP() << "Running as root, and the unprivileged user cannot start this test program: " << output;

    EXPECT_EQ (asUser.getExitCode(), 0u) << output;
    // A run whose only test was skipped, or whose filter matched nothing, also exits with 0, so
    // the summary line must show that one test really passed.
    EXPECT_TRUE (output.contains ("[  PASSED  ] 1 test.")) << output;
    store.stop();
}
} // namespace velm
