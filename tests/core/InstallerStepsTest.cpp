/*
 * Runs the transfer, check and install steps of the download queue against a local store server
 * and compares job states, files on disk and logged requests. The fixture ties three things
 * together: the bytes served, the build that states their size and digest, and the routes that
 * hand both out. Tests replace a route to misbehave, or wrap a step to hold the worker or change a
 * file between steps. The worker runs on its own thread, so tests poll copies of a job and use
 * gates where the order of events matters. Changing the served bytes means deleting the cached
 * file and describing the build again.
 */
#include "site/SiteConstants.h"
#include "installs/InstallerRun.h"
#include "installs/InstallerTransfer.h"
#include "installs/InstallerVerification.h"
#include "platform/FileModes.h"
#include "platform/Sha256.h"
#include "storage/AppPaths.h"
#include "support/TempHome.h"
#include "tools/store/DemoInstallers.h"
#include "tools/store/ElfFile.h"
#include "tools/store/DownloadRoutes.h"
#include "tools/store/Replies.h"
#include "tools/store/Store.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <future>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

namespace velm
{
namespace
{
using State = DownloadJob::State;

// Each byte depends on its index alone, so a shorter pattern is the beginning of a longer one. The
// first term repeats every 256 bytes; the second adds one every 251 bytes, so shifted or repeated
// blocks show up. Byte 0 is 0, while byte 256 is 1792 + 1 = 1793, which masks to 1.
juce::MemoryBlock patternBytes (size_t size)
{
    juce::MemoryBlock bytes (size);
    auto* data = static_cast<unsigned char*> (bytes.getData());

    for (size_t i = 0; i < size; ++i)
        data[i] = (unsigned char) ((i * 7 + i / 251) & 0xff);

    return bytes;
}

std::string jsonOf (const juce::var& value)
{
    return juce::JSON::toString (value, true).toStdString();
}

// A gate the store's file handler waits at, so a test can act while a transfer is under way.
struct Gate
{
    std::mutex lock;
    std::condition_variable changed;
    bool open = false;

    // The gate stays open once released, so later waits pass at once and a release that comes
    // before the wait is not lost.
    void release()
    {
        std::lock_guard<std::mutex> guard (lock);
        open = true;
        changed.notify_all();
    }

    void wait()
    {
        // Gives up after 20 seconds and carries on as if opened, so a test that fails before
        // releasing the gate does not hold the server's thread forever.
        std::unique_lock<std::mutex> guard (lock);
        changed.wait_for (guard, std::chrono::seconds (20), [this] { return open; });
    }
};

class InstallerStepsTest : public ::testing::Test
{
protected:
    // The build is described from the served bytes before the routes go up, because the download
    // answer takes its size and digest from it.
    InstallerStepsTest()
    {
        EXPECT_TRUE (store.start());
        site::overrideForTesting ({ juce::String (store.origin()), juce::String (store.caFile()) });
        served = patternBytes (300000);
        setBuild (served);
        serveDownloadAnswer();
        serveFileNormally();
    }

    ~InstallerStepsTest() override
    {
        // The queue's steps refer back to this fixture, and some members they use are declared
        // after the queue and would be destroyed before it. Ending the worker here keeps them all
        // alive for as long as it runs, with the server still up.
        queue.reset();
        store.stop();
        site::restoreBuildValues();
    }

    // Derives size and digest from the bytes, so the build matches what is served. It replaces the
    // whole build: bundles or signing marks set earlier are lost, and tests set them after this
    // call.
    void setBuild (const juce::MemoryBlock& bytes, const juce::String& installerType = "run")
    {
        product.slug = "velm-verb";
        product.name = "Velm Verb";
        PlatformBuild build;
        build.itemSlug = "velm-verb-linux";
        build.ready = true;
        build.version = "1.4.2";
        build.installerType = installerType;
        build.filename = "VelmVerb-1.4.2-Linux.run";
        build.sizeBytes = (juce::int64) bytes.getSize();
        build.sha256 = platform::Sha256::toHex (platform::Sha256::of (bytes));
        product.build = build;
    }

    std::string fileLink() const { return store.origin() + store::apiBasePath + "/file?item=velm-verb-linux"; }

    // An empty link means the store's own file route. The link is fixed when the route is
    // registered, while size and digest are read at each request and so follow a later setBuild().
    void serveDownloadAnswer (std::string link = {})
    {
        if (link.empty())
            link = fileLink();

        store.apiRoute ("POST", "/download", [this, link] (const httplib::Request&, httplib::Response& response) {
            auto* answer = new juce::DynamicObject();
            answer->setProperty ("url", juce::String (link));
            answer->setProperty ("size_bytes", product.build->sizeBytes);
            answer->setProperty ("sha256", product.build->sha256);
            store::reply::json (response, 200, jsonOf (juce::var (answer)));
        });
    }

    void serveFileNormally()
    {
        store.apiRoute ("GET", "/file", [this] (const httplib::Request& request, httplib::Response& response) {
            store::sendFile (request, response, servedFile());
        });
    }

    // Writes the bytes to disk on first use and then returns the same file. A test that changes
    // `served` must delete served.bin, or the old content goes on being sent.
    juce::File servedFile()
    {
        auto file = home.folder().getChildFile ("served.bin");

        if (! file.existsAsFile())
            file.replaceWithData (served.getData(), served.getSize());

        return file;
    }

    /** Serves the file's first 16 KiB at once and the rest only after the gate opens. */
    void serveFirstPieceThenWaitFor (Gate& gate)
    {
        store.apiRoute ("GET", "/file", [&gate, this] (const httplib::Request&, httplib::Response& response) {
            // The content provider runs after this handler has returned, so it shares ownership of
            // its own copy of the bytes. The gate is held by reference and must outlive the
            // response.
            auto bytes = std::make_shared<juce::MemoryBlock> (served);
            response.status = 200;
            response.set_chunked_content_provider ("application/octet-stream", [bytes, &gate] (size_t offset, httplib::DataSink& sink) {
                // Offset 0 goes out at once, up to 16384 bytes; each later call waits first. Past
                // the end the provider returns false, which breaks the response off, so this route
                // suits tests that stop the transfer themselves.
                if (offset > 0)
                    gate.wait();

                return offset < bytes->getSize()
                       && sink.write (static_cast<const char*> (bytes->getData()) + offset,
                                      std::min<size_t> (16384, bytes->getSize() - offset));
            });
        });
    }

    /** A queue that runs only the transfer; a completed transfer is marked Finished "transferred". */
    void startTransferQueue()
    {
        DownloadQueue::Steps steps;
        // The settings are read anew for each job, so a test can change the download folder
        // between two jobs on the same queue.
        steps.download = [this] (DownloadQueue& q, int id) { return transferInstaller (q, id, auth, settings.snapshot(), timings); };
        // Takes the place of the real check and ends the job itself. It returns false so that the
        // queue does not go on to an install step, which is not set here.
        steps.verify = [] (DownloadQueue& q, int id)
        {
            q.apply (id, [] (DownloadJob& j) { j.state = State::Finished; j.statusText = "transferred"; });
            return false;
        };
        queue = std::make_unique<DownloadQueue> (steps, 5);
        queue->onCatalogueStale = [this] { ++staleCalls; };
    }

    // Uses the complete set of steps, so a job can reach the check and start an installer, unlike
    // the transfer queue above.
    void startRealQueue()
    {
        queue = std::make_unique<DownloadQueue> (installerSteps (auth, settings, timings), 5);
    }

    // Polls a copy of the job while pumping the message loop, for 2000 passes of 10 ms or about 20
    // seconds. On a timeout it records a failure and returns the job as it stands, or an empty one
    // if the queue does not know the id, so the caller's checks still run.
    DownloadJob waitFor (int id, std::function<bool (const DownloadJob&)> done)
    {
        for (int i = 0; i < 2000; ++i)
        {
            auto job = queue->job (id);

            if (job && done (*job))
                return *job;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        ADD_FAILURE() << "job " << id << " did not get there";
        return queue->job (id).value_or (DownloadJob {});
    }

    // Settled means the job will not move without a new command: it has ended, is paused or waits
    // for the user. Right after resume() or retry() the old state can still count as settled, so
    // those tests wait for a particular state instead.
    DownloadJob waitUntilSettled (int id)
    {
        return waitFor (id, [] (const DownloadJob& j)
                        { return DownloadJob::isTerminal (j.state) || j.state == State::Paused || j.state == State::AwaitingConfirmation; });
    }

    size_t requestsFor (const std::string& apiPath) const
    {
        return store.countRequests (std::string (store::apiBasePath) + apiPath);
    }

    // Keeps the order of the log, which lets a test tell the first request from a resumed one. The
    // path is compared without the query that the link carries.
    std::vector<store::LoggedRequest> fileRequests() const
    {
        std::vector<store::LoggedRequest> found;

        for (auto& request : store.requests())
            if (request.path == std::string (store::apiBasePath) + "/file")
                found.push_back (request);

        return found;
    }

    // Worked out from the current build at each call, so it follows a changed file name. It looks
    // in the default download folder, not in one chosen through the settings.
    juce::File finalFile() const { return AppPaths::downloadsFolder().getChildFile (product.build->filename); }
    juce::File partialFile() const { return finalFile().getSiblingFile (product.build->filename + ".part"); }

    test::TempHome home;
    store::Store store;
    // Built from the temporary home, which therefore has to be declared above it.
    Settings settings { home.folder().getChildFile ("settings.json") };
    AuthSession auth;
    InstallerTimings timings { 5000, 5, 0, 20, 3, 10 };
    std::unique_ptr<DownloadQueue> queue;
    Product product;
    juce::MemoryBlock served;
    std::atomic<int> staleCalls { 0 };
};
} // namespace

TEST_F (InstallerStepsTest, TransferFetchesTheWholeFileUnderItsFinalName)
{
    startTransferQueue();
    auto job = waitUntilSettled (queue->enqueue (product, true));

    EXPECT_EQ (job.statusText, "transferred");
    EXPECT_EQ (job.filePath, finalFile().getFullPathName());
    EXPECT_EQ (job.downloadedBytes, (juce::int64) served.getSize());
    juce::MemoryBlock onDisk;
    finalFile().loadFileAsData (onDisk);
    EXPECT_EQ (onDisk, served);
    EXPECT_FALSE (partialFile().exists());

    // With no partial file there is nothing to resume, so the request has no Range, and no tokens
    // were stored, so it has no token header either.
    auto requests = fileRequests();
    ASSERT_EQ (requests.size(), 1u);
    EXPECT_FALSE (requests[0].headers.count ("Range"));
    EXPECT_EQ (requests[0].headers.find ("User-Agent")->second, "Orvo-Velm/0.2.5 (Linux)");
    EXPECT_FALSE (requests[0].headers.count ("X-Orvo-Velm-Token"));
}

// A file of exactly 300000 bytes is accepted on its size alone, without even asking for a link.
// The digest is left to the check step, which this queue replaces.
TEST_F (InstallerStepsTest, KeptInstallerOfTheRightSizeSkipsTheNetwork)
{
    finalFile().getParentDirectory().createDirectory();
    finalFile().replaceWithData (served.getData(), served.getSize());
    startTransferQueue();

    auto job = waitUntilSettled (queue->enqueue (product, true));
    EXPECT_EQ (job.statusText, "transferred");
    EXPECT_TRUE (store.requests().empty());
}

TEST_F (InstallerStepsTest, PartialLargerThanExpectedStartsOverWithoutRange)
{
    partialFile().getParentDirectory().createDirectory();
    // Ten bytes too many, though the first 300000 equal the served ones. The size alone must rule
    // the partial out, as no valid Range can start beyond the end of the file.
    auto tooLong = patternBytes (served.getSize() + 10);
    partialFile().replaceWithData (tooLong.getData(), tooLong.getSize());
    startTransferQueue();

    auto job = waitUntilSettled (queue->enqueue (product, true));
    EXPECT_EQ (job.statusText, "transferred");
    ASSERT_EQ (fileRequests().size(), 1u);
    EXPECT_FALSE (fileRequests()[0].headers.count ("Range"));
}

TEST_F (InstallerStepsTest, AnswerThatIgnoresTheRangeRewritesFromTheStart)
{
    partialFile().getParentDirectory().createDirectory();
    auto wrongStart = patternBytes (1000);
    // Flipping bits in byte 0 marks the partial as wrong. If the transfer kept it, or appended the
    // full answer to it, the comparison at the end would fail.
    static_cast<char*> (wrongStart.getData())[0] ^= 0x55;
    partialFile().replaceWithData (wrongStart.getData(), wrongStart.getSize());

    store.apiRoute ("GET", "/file", [this] (const httplib::Request&, httplib::Response& response) {
        auto bytes = std::make_shared<juce::MemoryBlock> (served);
        // A plain 200 with the whole body, although the request asks for bytes from 1000 on.
        response.status = 200;
        response.set_chunked_content_provider ("application/octet-stream", [bytes] (size_t offset, httplib::DataSink& sink) {
            // A chunked body has no stated length, so done() has to mark its end. At 65536 bytes a
            // call, the 300000 bytes take five writes before this branch is reached.
            if (offset >= bytes->getSize())
            {
                sink.done();
                return true;
            }

            return sink.write (static_cast<const char*> (bytes->getData()) + offset, std::min<size_t> (65536, bytes->getSize() - offset));
        });
    });

    startTransferQueue();
    auto job = waitUntilSettled (queue->enqueue (product, true));
    EXPECT_EQ (job.statusText, "transferred");
    EXPECT_EQ (fileRequests()[0].headers.find ("Range")->second, "bytes=1000-");
    juce::MemoryBlock onDisk;
    finalFile().loadFileAsData (onDisk);
    EXPECT_EQ (onDisk, served);
}

TEST_F (InstallerStepsTest, ExpiredLinkIsRenewedExactlyOnce)
{
    std::atomic<int> fileCalls { 0 };
    store.apiRoute ("GET", "/file", [&, this] (const httplib::Request& request, httplib::Response& response) {
        // Only the first file request is refused. The two link requests counted below are the
        // original one and the single renewal.
        if (fileCalls++ == 0)
            return store::reply::error (response, 403, "orvo_velm_url_expired", "expired");

        store::sendFile (request, response, servedFile());
    });

    startTransferQueue();
    auto job = waitUntilSettled (queue->enqueue (product, true));
    EXPECT_EQ (job.statusText, "transferred");
    EXPECT_EQ (requestsFor ("/download"), 2u);
}

// Here the renewed link is refused as well. The count stays at two link requests, which shows that
// the renewal is not repeated for as long as the site refuses.
TEST_F (InstallerStepsTest, SecondRefusalFailsTheJob)
{
    store.apiRoute ("GET", "/file", [] (const httplib::Request&, httplib::Response& response) {
        store::reply::error (response, 403, "orvo_velm_url_expired", "expired");
    });

    startTransferQueue();
    auto job = waitUntilSettled (queue->enqueue (product, true));
    EXPECT_EQ (job.state, State::Failed);
    EXPECT_EQ (job.statusText, "The site refused this download.");
    EXPECT_EQ (requestsFor ("/download"), 2u);
}

TEST_F (InstallerStepsTest, LinkRequestFailuresAndUnexpectedLinks)
{
    struct Case
    {
        const char* what;
        std::function<void (httplib::Response&)> answer;
        // Null marks the case in which the answer itself succeeds but its link points to another
        // host.
        const char* message;
    };

    const Case cases[] = {
        { "not ready", [] (httplib::Response& r) { store::reply::error (r, 409, "orvo_velm_not_ready", "x"); },
          "This installer is being updated. Try again in a minute." },
        { "401", [] (httplib::Response& r) { store::reply::error (r, 401, "orvo_velm_invalid_token", "x"); },
          "Sign in to download this plugin." },
        { "not entitled", [] (httplib::Response& r) { store::reply::error (r, 403, "orvo_velm_not_entitled", "x"); },
          "This account cannot download this plugin." },
        { "site message", [] (httplib::Response& r) { store::reply::error (r, 500, "boom", "The shop is resting."); },
          "The shop is resting." },
        { "no message", [] (httplib::Response& r) { store::reply::json (r, 500, "{}"); }, "The download could not start." },
        { "link elsewhere",
          [] (httplib::Response& r) { store::reply::json (r, 200, "{\"url\":\"https://example.com/wp-json/orvo/v1/velm/file?x\",\"size_bytes\":300000,\"sha256\":\"\"}"); },
          nullptr },
    };

    startTransferQueue();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The log is emptied for each case, so the check that no file was requested concerns this
        // case alone.
        store.clearLog();
        store.apiRoute ("POST", "/download", [&c] (const httplib::Request&, httplib::Response& r) { c.answer (r); });

        // Replaces the case's own answer with one that states the build's real size and digest,
        // leaving the foreign host as the only reason to refuse it.
        if (c.message == nullptr)
            serveDownloadAnswer ("https://example.com/wp-json/orvo/v1/velm/file?item=velm-verb-linux");

        auto job = waitUntilSettled (queue->enqueue (product, true));
        EXPECT_EQ (job.state, State::Failed);
        EXPECT_EQ (job.statusText, c.message != nullptr ? c.message : "The site returned an unexpected download link.");
        EXPECT_TRUE (fileRequests().empty());
    }
}

TEST_F (InstallerStepsTest, SiteDescribingAnotherBuildAsksForACatalogueRefresh)
{
    store.apiRoute ("POST", "/download", [this] (const httplib::Request&, httplib::Response& response) {
        auto* answer = new juce::DynamicObject();
        answer->setProperty ("url", juce::String (fileLink()));
        answer->setProperty ("size_bytes", product.build->sizeBytes);
        // 64 hex digits, so the digest has the right form but belongs to other content. The size
        // still matches, which leaves the digest alone to show that the catalogue is behind.
        answer->setProperty ("sha256", juce::String::repeatedString ("ab", 32));
        store::reply::json (response, 200, jsonOf (juce::var (answer)));
    });

    startTransferQueue();
    auto job = waitUntilSettled (queue->enqueue (product, true));
    EXPECT_EQ (job.statusText, "A newer build was just published. Refresh the library and try again.");
    EXPECT_EQ (staleCalls.load(), 1);
    EXPECT_TRUE (fileRequests().empty());
}

TEST_F (InstallerStepsTest, SignedInRequestsCarryTheTokenEvenForPublicFreeProducts)
{
    auth.storeTokens (juce::JSON::parse (R"({"access_token":"access-1","refresh_token":"refresh-1","expires_in":3600})"));
    startTransferQueue();
    waitUntilSettled (queue->enqueue (product, true));

    // The first request of a transfer asks for the link, and that is where the token is expected.
    auto requests = store.requests();
    ASSERT_FALSE (requests.empty());
    EXPECT_EQ (requests[0].headers.find ("X-Orvo-Velm-Token")->second, "access-1");
}

TEST_F (InstallerStepsTest, PauseKeepsThePartialAndResumeAppendsFromIt)
{
    Gate gate;
    std::atomic<bool> firstRequest { true };
    store.apiRoute ("GET", "/file", [&, this] (const httplib::Request& request, httplib::Response& response) {
        // The exchange lets exactly one request take the gated path; the request made after
        // resuming gets the ordinary file answer.
        if (! firstRequest.exchange (false))
            return store::sendFile (request, response, servedFile());

        auto bytes = std::make_shared<juce::MemoryBlock> (served);
        response.status = 200;
        response.set_chunked_content_provider ("application/octet-stream", [bytes, &gate] (size_t offset, httplib::DataSink& sink) {
            // 40 percent of 300000 is 120000. Seven writes of 16384 bytes make 114688, and `end`
            // trims the eighth to 5312, so the server stops at exactly 120000 and waits there.
            auto fortyPercent = bytes->getSize() * 4 / 10;

            if (offset >= fortyPercent)
                gate.wait();

            if (offset >= bytes->getSize())
            {
                sink.done();
                return true;
            }

            auto end = offset < fortyPercent ? fortyPercent : bytes->getSize();
            return sink.write (static_cast<const char*> (bytes->getData()) + offset, std::min<size_t> (16384, end - offset));
        });
    });

    startTransferQueue();
    auto id = queue->enqueue (product, true);
    // All 120000 bytes sent ahead of the gate must have been counted. Waiting for more would never
    // succeed while the gate is shut.
    waitFor (id, [this] (const DownloadJob& j) { return j.downloadedBytes >= (juce::int64) served.getSize() * 4 / 10; });
    // The pause has to be in place before more data flows, otherwise the transfer could finish
    // first and leave nothing to resume.
    queue->pause (id);
    gate.release();

    auto paused = waitUntilSettled (id);
    EXPECT_EQ (paused.state, State::Paused);
    EXPECT_EQ (paused.statusText, "Paused");
    ASSERT_TRUE (partialFile().existsAsFile());
    // The exact size is not fixed: data that arrives together with the pause may be kept too. The
    // resumed request is therefore compared with the size found on disk.
    auto partialSize = partialFile().getSize();
    EXPECT_GE (partialSize, (juce::int64) served.getSize() * 4 / 10);

    queue->resume (id);
    auto done = waitFor (id, [] (const DownloadJob& j) { return j.state == State::Finished; });
    EXPECT_EQ (done.statusText, "transferred");
    ASSERT_EQ (fileRequests().size(), 2u);
    EXPECT_EQ (fileRequests()[1].headers.find ("Range")->second, "bytes=" + std::to_string (partialSize) + "-");
    juce::MemoryBlock onDisk;
    finalFile().loadFileAsData (onDisk);
    EXPECT_EQ (onDisk, served);
}

TEST_F (InstallerStepsTest, CancelDeletesThePartial)
{
    Gate gate;
    serveFirstPieceThenWaitFor (gate);

    startTransferQueue();
    auto id = queue->enqueue (product, true);
    // Some bytes must have arrived first, so that the cancel meets a transfer under way. The gate
    // opens only after the cancel, which lets the waiting read return and the request be noticed.
    waitFor (id, [] (const DownloadJob& j) { return j.downloadedBytes > 0; });
    queue->cancel (id);
    gate.release();

    auto job = waitUntilSettled (id);
    EXPECT_EQ (job.state, State::Cancelled);
    EXPECT_FALSE (partialFile().exists());
    EXPECT_FALSE (finalFile().exists());
}

TEST_F (InstallerStepsTest, QuitDuringATransferKeepsAResumablePartial)
{
    Gate gate;
    serveFirstPieceThenWaitFor (gate);

    startTransferQueue();
    auto id = queue->enqueue (product, true);
    waitFor (id, [] (const DownloadJob& j) { return j.downloadedBytes > 0; });

    // The queue's destructor asks its worker to exit; the server sends more only after that,
    // and the transfer sees the request after its next read.
    auto* running = queue.get();
    // A second thread has to open the gate, since reset() below blocks this one until the worker
    // has ended, and the worker may be waiting for the server.
    std::thread opener ([&] {
        while (! running->shouldStop())
            std::this_thread::yield();

        gate.release();
    });
    queue.reset();
    opener.join();

    EXPECT_FALSE (finalFile().exists());
    ASSERT_TRUE (partialFile().existsAsFile());
    EXPECT_GT (partialFile().getSize(), 0);
    EXPECT_LT (partialFile().getSize(), (juce::int64) served.getSize());
}

TEST_F (InstallerStepsTest, EarlyEndFailsAndRetryResumes)
{
    std::atomic<int> calls { 0 };
    store.apiRoute ("GET", "/file", [&, this] (const httplib::Request& request, httplib::Response& response) {
        // The first answer breaks off after 100000 of the 300000 bytes; the retry gets the
        // ordinary file answer.
        if (calls++ == 0)
            return store::reply::cutAfter (response, 200, std::string (static_cast<const char*> (served.getData()), served.getSize()),
                                           100000, "application/octet-stream");

        store::sendFile (request, response, servedFile());
    });

    startTransferQueue();
    auto id = queue->enqueue (product, true);
    auto failed = waitUntilSettled (id);
    EXPECT_EQ (failed.statusText, "The download stopped early. Retry to pick up where it stopped.");
    ASSERT_TRUE (partialFile().existsAsFile());
    // How much of the sent data was stored is not fixed, so the Range of the retry is compared
    // with the real size of the partial, not with 100000.
    auto kept = partialFile().getSize();
    EXPECT_GT (kept, 0);

    queue->retry (id);
    // Waits for Finished by name, as the job may still read Failed just after the retry.
    auto done = waitFor (id, [] (const DownloadJob& j) { return j.state == State::Finished; });
    EXPECT_EQ (done.statusText, "transferred");
    EXPECT_EQ (fileRequests().back().headers.find ("Range")->second, "bytes=" + std::to_string (kept) + "-");
}

TEST_F (InstallerStepsTest, FullDiskFailsAndKeepsAResumablePartial)
{
    // The file-size limit stands in for a full disk; the signal it raises is ignored so the write fails instead.
    servedFile();
    // The limit set below applies to the whole process, the server included. The file to serve has
    // 300000 bytes, so the call above writes it while that is still allowed.
    auto previousHandler = std::signal (SIGXFSZ, SIG_IGN);
    rlimit previous {};
    getrlimit (RLIMIT_FSIZE, &previous);
    rlimit small = previous;
    // Only the soft limit is lowered. The hard limit stays, which is what allows the old value to
    // be set again afterwards.
    small.rlim_cur = 100000;
    setrlimit (RLIMIT_FSIZE, &small);

    startTransferQueue();
    auto job = waitUntilSettled (queue->enqueue (product, true));

    // Restored before any check, so that neither the test's reports nor later tests run under the
    // small limit.
    setrlimit (RLIMIT_FSIZE, &previous);
    std::signal (SIGXFSZ, previousHandler);

    EXPECT_EQ (job.statusText, "The disk is full or the download folder is not writable.");
    EXPECT_FALSE (finalFile().exists());
    EXPECT_TRUE (partialFile().existsAsFile());
    EXPECT_LE (partialFile().getSize(), 100000);
}

TEST_F (InstallerStepsTest, FileNameCannotLeaveTheDownloadFolder)
{
    // Covers a relative climb, the two dot names, an absolute path and an empty name. Comparing
    // the parent also catches names that would resolve to the download folder itself, since the
    // parent of that folder is a different one.
    for (auto* name : { "../escape.run", "..", ".", "/etc/passwd", "" })
    {
        SCOPED_TRACE (name);
        PlatformBuild build;
        build.filename = name;
        auto file = AppPaths::downloadsFolder().getChildFile (installerFileName (build));
        EXPECT_EQ (file.getParentDirectory(), AppPaths::downloadsFolder());
    }
}

//==============================================================================
TEST_F (InstallerStepsTest, MismatchingFilesAreDeletedAndRetryStartsFromScratch)
{
    struct Case
    {
        const char* what;
        std::function<juce::MemoryBlock()> onDisk;
    };

    // The first file has 299999 bytes and is recognised by its size. The second has all 300000
    // with one bit flipped at offset 1234, which only the digest can reveal.
    const Case cases[] = {
        { "one byte short", [this] { return juce::MemoryBlock (served.getData(), served.getSize() - 1); } },
        { "one byte changed", [this] {
              auto changed = served;
              static_cast<char*> (changed.getData())[1234] ^= 0x01;
              return changed;
          } },
    };

    startRealQueue();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto bytes = c.onDisk();
        finalFile().getParentDirectory().createDirectory();
        finalFile().replaceWithData (bytes.getData(), bytes.getSize());

        // A file of the wrong size is fetched again; one of the right size but wrong digest goes to the check.
        store.clearLog();
        auto job = waitUntilSettled (queue->enqueue (product, true));

        if (bytes.getSize() == served.getSize())
        {
            EXPECT_EQ (job.state, State::Failed);
            EXPECT_EQ (job.statusText, "The download did not match what 127.0.0.1 published, so it was deleted and not installed. Try again.");
            EXPECT_FALSE (finalFile().exists());
            EXPECT_TRUE (fileRequests().empty());

            queue->retry (job.id);
            // The job still reads Failed for a moment after the retry, and that counts as settled.
            // Waiting for it to leave both Failed and Waiting makes the next wait see the new
            // attempt.
            waitFor (job.id, [] (const DownloadJob& j) { return j.state != State::Waiting && j.state != State::Failed; });
            waitUntilSettled (job.id);
            ASSERT_FALSE (fileRequests().empty());
            // The rejected file was deleted whole and left no partial, so the new request starts
            // at byte 0.
            EXPECT_FALSE (fileRequests()[0].headers.count ("Range"));
        }
        else
        {
            EXPECT_FALSE (fileRequests().empty());
        }

        // Gives the next case a clean folder whatever this one left behind.
        finalFile().deleteFile();
    }
}

// An installer many times larger than the buffers of the transfer and of the check: every
// byte goes through each step in order, what runs is byte for byte what was published, and a
// change far into the file is still caught.
TEST_F (InstallerStepsTest, LargeInstallerIsFetchedCheckedAndCopiedByteForByte)
{
    // 9437184 + 12345 = 9449529 bytes. The odd remainder makes the last block a short one, whose
    // handling is then covered as well.
    served = patternBytes ((9 << 20) + 12345);
    // Without this the server could go on sending the smaller file cached under the same name,
    // which would no longer match the build.
    home.folder().getChildFile ("served.bin").deleteFile();
    setBuild (served);

    juce::MemoryBlock copied;
    auto values = settings.snapshot();
    DownloadQueue::Steps steps;
    steps.download = [&] (DownloadQueue& q, int id) { return transferInstaller (q, id, auth, values, timings); };
    steps.verify = [&] (DownloadQueue& q, int id)
    {
        // The checked copy is read inside the step, while it is sure to be there. Returning false
        // afterwards keeps the pattern bytes, which are no program, from being started.
        if (verifyInstaller (q, id))
        {
            verifiedCopyOf (*product.build).loadFileAsData (copied);
            q.apply (id, [] (DownloadJob& j) { j.state = State::Finished; j.statusText = "verified"; });
        }

        return false;
    };
    queue = std::make_unique<DownloadQueue> (steps, 5);

    auto job = waitUntilSettled (queue->enqueue (product, true));
    EXPECT_EQ (job.statusText, "verified");
    EXPECT_TRUE (copied == served);
    juce::MemoryBlock downloaded;
    finalFile().loadFileAsData (downloaded);
    EXPECT_TRUE (downloaded == served);

    // The kept installer has the right size, so it goes straight to the check.
    static_cast<char*> (downloaded.getData())[downloaded.getSize() - 100] ^= 0x20;
    // The flipped bit lies 100 bytes before the end, at offset 9449429, so a check that missed the
    // last block would not notice it. The size is unchanged, which is why no file request is
    // expected.
    finalFile().replaceWithData (downloaded.getData(), downloaded.getSize());
    store.clearLog();
    copied.reset();

    auto changed = waitUntilSettled (queue->enqueue (product, true));
    EXPECT_EQ (changed.state, State::Failed);
    EXPECT_EQ (changed.statusText, "The download did not match what 127.0.0.1 published, so it was deleted and not installed. Try again.");
    EXPECT_TRUE (fileRequests().empty());
    EXPECT_FALSE (finalFile().exists());
    // A failed check must leave neither the download nor a copy that could still be run.
    EXPECT_FALSE (verifiedCopyOf (*product.build).exists());
}

TEST_F (InstallerStepsTest, UnsignedPackageWaitsForConfirmationAndOthersAreRefused)
{
    // The signing marks come after setBuild(), which would otherwise reset them. A known unsigned
    // package stops to ask the user and keeps its file meanwhile.
    setBuild (served, "pkg");
    product.build->signedKnown = true;
    product.build->isSigned = false;
    startRealQueue();

    auto id = queue->enqueue (product, true);
    auto waiting = waitUntilSettled (id);
    EXPECT_EQ (waiting.state, State::AwaitingConfirmation);
    EXPECT_EQ (waiting.statusText, "This installer is not code signed yet, so Linux may warn you. Only install it if you expected that.");
    EXPECT_TRUE (finalFile().existsAsFile());
    queue->cancel (id);

    // The same bytes, now declared signed. That claim cannot be confirmed on this platform, so the
    // job fails and the file is deleted instead of asking the user.
    product.build->isSigned = true;
    auto refused = waitUntilSettled (queue->enqueue (product, true));
    EXPECT_EQ (refused.state, State::Failed);
    EXPECT_EQ (refused.statusText, "Signature checking is not available on Linux in this build. It was deleted and not installed.");
    EXPECT_FALSE (finalFile().exists());
}

TEST_F (InstallerStepsTest, InstallerThatInstallsNothingEndsClosedBeforeFinishingAndKeepsTheFile)
{
    // The script has 17 bytes: ten for the first line with its newline and seven for the second.
    // It exits successfully without creating anything.
    auto script = juce::MemoryBlock ("#!/bin/sh\nexit 0\n", 17);
    served = script;
    home.folder().getChildFile ("served.bin").deleteFile();
    setBuild (served);
    // Names a bundle that the script never creates. Exit code 0 alone therefore does not count as
    // installed: the job finishes with `installed` still false.
    product.build->bundles = { { "VST3", {}, "~/.vst3/Velm Verb.vst3", {}, {} } };
    startRealQueue();

    auto first = waitUntilSettled (queue->enqueue (product, true));
    EXPECT_EQ (first.state, State::Finished);
    EXPECT_FALSE (first.installed);
    EXPECT_EQ (first.statusText, "Installer closed before finishing. The download is kept, so installing again is instant.");
    EXPECT_TRUE (finalFile().existsAsFile());

    // The second run needs no request at all, not even for a link, because the kept file has the
    // expected size.
    store.clearLog();
    auto second = waitUntilSettled (queue->enqueue (product, true));
    EXPECT_EQ (second.state, State::Finished);
    EXPECT_TRUE (store.requests().empty());
}

TEST_F (InstallerStepsTest, RealInstallerIsDetectedAndKeepInstallersDecidesTheFile)
{
    store::DemoInstall install { "Velm Verb", "1.4.2", "com.orvonic.velm-verb", "~/.vst3/Velm Verb.vst3",
                                 "~/.local/share/Orvonic/Velm Verb/uninstall" };
    auto text = store::demoInstallerScript (install);

    for (auto keep : { false, true })
    {
        SCOPED_TRACE (keep ? "keep installers" : "delete installers");
        settings.setKeepInstallers (keep);
        served = juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
        home.folder().getChildFile ("served.bin").deleteFile();
        // A bundle left over from the first pass would make the second look installed even if its
        // installer did nothing.
        home.folder().getChildFile (".vst3").deleteRecursively();
        setBuild (served);
        // Set after setBuild(), which replaces the build. The path is the one the generated script
        // installs to, so detection looks where the files really land.
        product.build->bundles = { { "VST3", {}, install.bundlePath, {}, {} } };
        startRealQueue();

        auto job = waitUntilSettled (queue->enqueue (product, true));
        EXPECT_EQ (job.state, State::Finished);
        EXPECT_TRUE (job.installed);
        EXPECT_EQ (job.statusText, "Installed 1.4.2");
        EXPECT_EQ (finalFile().existsAsFile(), keep);
        EXPECT_TRUE (home.folder().getChildFile (".vst3/Velm Verb.vst3/Contents/x86_64-linux/Velm Verb.so").existsAsFile());
        // Removes the installer the second setting keeps; with the first it is already gone.
        finalFile().deleteFile();
    }
}

//==============================================================================
namespace
{
// Where the worker is held between picking a job up and starting its installer.
enum class Point
{
    // Each point is named after what has just been completed: picked up comes before the transfer,
    // transferred before the check and checked before the installer starts.
    pickedUp,
    transferred,
    checked
};

// Holds the worker when it reaches the chosen point until the test lets it go on.
class Checkpoint
{
public:
    explicit Checkpoint (Point where) : at (where) {}

    // Called on the worker's thread. Points other than the chosen one go straight through. The
    // wait has no time limit, so the test must call release(), but `released` stays set: a resumed
    // job that passes the same point again is not held.
    void pass (Point point)
    {
        if (point != at)
            return;

        std::unique_lock<std::mutex> guard (lock);
        reached = true;
        changed.notify_all();
        changed.wait (guard, [this] { return released; });
    }

    // Returns once the worker is known to be held, so a command given next lands exactly at that
    // point. It records a failure if that takes more than 20 seconds.
    void awaitReached()
    {
        std::unique_lock<std::mutex> guard (lock);
        ASSERT_TRUE (changed.wait_for (guard, std::chrono::seconds (20), [this] { return reached; }));
    }

    void release()
    {
        std::lock_guard<std::mutex> guard (lock);
        released = true;
        changed.notify_all();
    }

private:
    const Point at;
    std::mutex lock;
    std::condition_variable changed;
    bool reached = false, released = false;
};
} // namespace

// A pause or cancel that lands at any point before the installer starts stops the job there:
// the installer does not run, and a paused job goes on to install once resumed.
TEST_F (InstallerStepsTest, PauseOrCancelBeforeTheInstallerStartsIsNeverLost)
{
    // The script appends a line on each run, so the marker shows both whether the installer ran
    // and how often.
    auto marker = home.folder().getChildFile ("installer-ran");
    auto script = "#!/bin/sh\necho ran >> '" + marker.getFullPathName() + "'\n";
    served = juce::MemoryBlock (script.toRawUTF8(), script.getNumBytesAsUTF8());
    home.folder().getChildFile ("served.bin").deleteFile();
    setBuild (served);

    // A job queued after the one under test: once the worker reaches it, the first is done with.
    auto sentinel = product;
    // A slug of its own makes this a separate product to the queue, not another request for the
    // one under test.
    sentinel.slug = "sentinel";

    // Three points, two commands and two starting conditions make twelve passes, each with its own
    // queue and checkpoint.
    for (auto point : { Point::pickedUp, Point::transferred, Point::checked })
    for (auto cancel : { false, true })
    for (auto keptInstaller : { false, true })
    {
        SCOPED_TRACE (juce::String ("point ") + juce::String ((int) point) + (cancel ? ", cancel" : ", pause")
                      + (keptInstaller ? ", kept installer" : ""));
        // Leftovers from the previous pass would falsify this one: an old marker looks like a run,
        // and an old installer skips the transfer.
        marker.deleteFile();
        finalFile().deleteFile();
        partialFile().deleteFile();

        if (keptInstaller)
        {
            finalFile().getParentDirectory().createDirectory();
            finalFile().replaceWithData (served.getData(), served.getSize());
        }

        Checkpoint checkpoint (point);
        std::atomic<int> sentinelId { -1 };
        std::promise<void> sentinelReached;
        auto values = settings.snapshot();

        DownloadQueue::Steps steps;
        steps.download = [&] (DownloadQueue& q, int id)
        {
            // The sentinel fails at once and needs no server. The promise can be fulfilled only
            // once, which holds because the sentinel runs a single time in each pass.
            if (id == sentinelId.load())
            {
                q.fail (id, "sentinel");
                sentinelReached.set_value();
                return false;
            }

            checkpoint.pass (Point::pickedUp);
            return transferInstaller (q, id, auth, values, timings);
        };
        steps.verify = [&] (DownloadQueue& q, int id)
        {
            checkpoint.pass (Point::transferred);
            return verifyInstaller (q, id);
        };
        steps.install = [&] (DownloadQueue& q, int id)
        {
            checkpoint.pass (Point::checked);
            runInstaller (q, id, values, timings);
        };
        queue = std::make_unique<DownloadQueue> (steps, 5);

        auto id = queue->enqueue (product, true);
        checkpoint.awaitReached();
        // The id is stored while the worker is still held at the checkpoint, so it is in place
        // before the worker can pick the sentinel up.
        sentinelId = queue->enqueue (sentinel, true);

        if (cancel)
            queue->cancel (id);
        else
            queue->pause (id);

        checkpoint.release();
        // Waiting here gives the first job every chance to go on wrongly. Checked any earlier, a
        // missing marker could merely mean that the installer had not started yet.
        ASSERT_EQ (sentinelReached.get_future().wait_for (std::chrono::seconds (20)), std::future_status::ready);

        EXPECT_EQ (queue->job (id)->state, cancel ? State::Cancelled : State::Paused);
        EXPECT_FALSE (marker.exists());

        if (! cancel)
        {
            queue->resume (id);
            auto done = waitFor (id, [] (const DownloadJob& j) { return j.state == State::Finished; });
            // The build lists no bundles, so even a successful run ends with this text. What
            // matters is the marker, whose single line proves that the installer ran once, after
            // the resume.
            EXPECT_EQ (done.statusText, "Installer closed before finishing. The download is kept, so installing again is instant.");
            EXPECT_EQ (marker.loadFileAsString(), "ran\n");
        }

        // The steps hold references to this pass's checkpoint, promise and settings, so the worker
        // has to end before they go out of scope.
        queue.reset();
    }
}

// Whatever can write the download folder may swap the installer once it has been checked;
// what starts is the copy that was hashed, from a folder only this user can change.
TEST_F (InstallerStepsTest, WhatRunsIsTheCopyThatWasChecked)
{
    auto checkedRan = home.folder().getChildFile ("checked-ran");
    auto swappedRan = home.folder().getChildFile ("swapped-ran");
    auto script = "#!/bin/sh\ntouch '" + checkedRan.getFullPathName() + "'\n";
    served = juce::MemoryBlock (script.toRawUTF8(), script.getNumBytesAsUTF8());
    home.folder().getChildFile ("served.bin").deleteFile();
    setBuild (served);

    auto values = settings.snapshot();
    DownloadQueue::Steps steps;
    steps.download = [&] (DownloadQueue& q, int id) { return transferInstaller (q, id, auth, values, timings); };
    steps.verify = [&] (DownloadQueue& q, int id)
    {
        // The result is kept so that the swap happens after the check and before the install step.
        // The replacement is executable too, so only the choice of file decides which marker
        // appears.
        auto passed = verifyInstaller (q, id);
        finalFile().replaceWithText ("#!/bin/sh\ntouch '" + swappedRan.getFullPathName() + "'\n");
        platform::makeExecutableByUser (finalFile());
        return passed;
    };
    steps.install = [&] (DownloadQueue& q, int id) { runInstaller (q, id, values, timings); };
    queue = std::make_unique<DownloadQueue> (steps, 5);

    auto job = waitUntilSettled (queue->enqueue (product, true));
    EXPECT_EQ (job.state, State::Finished);
    EXPECT_TRUE (checkedRan.existsAsFile());
    EXPECT_FALSE (swappedRan.exists());

    // After the run the folder of copies remains, closed to other users, but holds no files: the
    // copy that was started has been removed.
    auto copies = verifiedCopyOf (*product.build).getParentDirectory();
    EXPECT_TRUE (copies.isDirectory());
    EXPECT_FALSE (platform::isChangeableByOthers (copies));
    EXPECT_TRUE (copies.findChildFiles (juce::File::findFiles, false).isEmpty());
}

TEST_F (InstallerStepsTest, DownloadFolderOthersCanChangeIsRefusedUnlessSticky)
{
    auto shared = home.folder().getChildFile ("shared");

    struct Case
    {
        const char* what;
        int mode;
        bool refused;
    };

    // With the sticky bit, users can add files but cannot rename or delete those of others, so an
    // open folder is acceptable. Without it, anyone with write access could replace the installer.
    const Case cases[] = {
        { "writable by everyone", 0777, true },
        { "writable by everyone, sticky", 01777, false },
        { "writable by the user alone", 0755, false },
    };

    startTransferQueue();

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        shared.deleteRecursively();
        // The mode is set explicitly afterwards, since the one a new folder gets depends on the
        // process's umask.
        ASSERT_TRUE (shared.createDirectory());
        ::chmod (shared.getFullPathName().toRawUTF8(), (mode_t) c.mode);
        // The queue from before the loop sees this change because its transfer step reads the
        // settings for each job.
        settings.setDownloadDir (shared.getFullPathName());
        store.clearLog();

        auto job = waitUntilSettled (queue->enqueue (product, true));

        if (c.refused)
        {
            EXPECT_EQ (job.state, State::Failed);
            EXPECT_EQ (job.statusText, "Other users can change files in the download folder " + shared.getFullPathName()
                                           + ", so Orvo Velm does not use it. Choose a folder of your own in Settings.");
            // The refusal comes before any request, so neither a link is fetched nor a file
            // written to the folder.
            EXPECT_TRUE (store.requests().empty());
            EXPECT_TRUE (shared.findChildFiles (juce::File::findFiles, false).isEmpty());
        }
        else
        {
            EXPECT_EQ (job.statusText, "transferred");
            EXPECT_TRUE (shared.getChildFile (product.build->filename).existsAsFile());
        }
    }
}

TEST (InstalledAsBuilt, OlderFormatStillFoundOrNoVersionInTheBuild)
{
    test::TempHome home;
    auto folder = home.folder().getChildFile (".vst3");
    folder.createDirectory();
    // Writes a library file whose embedded metadata states the given version, so the version is
    // read from the file and does not depend on its name.
    auto write = [&] (const juce::String& name, const juce::String& version)
    {
        auto elf = store::elfWithPackageMetadata ("{\"version\":\"" + version + "\"}");
        folder.getChildFile (name).replaceWithData (elf.getData(), elf.getSize());
    };

    write ("new.so", "2.0.0");
    write ("old.so", "1.9.0");

    PlatformBuild build;
    build.version = "2.0.0";
    build.bundles = { { "VST3", {}, "~/.vst3/new.so", {}, {} }, { "CLAP", {}, "~/.vst3/old.so", {}, {} } };
    // The first format is at 2.0.0, but the second is still at 1.9.0, and one older format is
    // enough for the build not to count as installed.
    EXPECT_FALSE (isInstalledAsBuilt (build));

    // Without a version there is nothing to compare, so it is enough that the files exist. The
    // last check shows that a missing file still gives false.
    build.version = "";
    EXPECT_TRUE (isInstalledAsBuilt (build));

    build.bundles = { { "VST3", {}, "~/.vst3/missing.so", {}, {} } };
    EXPECT_FALSE (isInstalledAsBuilt (build));
}
} // namespace velm
