/*
 * Confronts the client with servers that answer with huge, endless, deeply nested or garbled
 * replies. The fixture points the site's address at a local store, or at a bare listener for
 * broken status lines, and runs one check per hostile reply. The tests drive API calls, the
 * catalogue refresh and the download queue through it, and expect each to end without accepting
 * data, running an installer or using unbounded memory or disk. Refresh and downloads need the
 * message loop, so their waits pump it in short steps up to a limit.
 */
#include "installs/InstallerSteps.h"
#include "platform/Sha256.h"
#include "site/SiteConstants.h"
#include "state/AppState.h"
#include "storage/AppPaths.h"
#include "support/TempHome.h"
#include "tools/store/RawRecorder.h"
#include "tools/store/Replies.h"
#include "tools/store/Store.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

namespace velm
{
namespace
{
using State = DownloadJob::State;

// More than any answer the client keeps, far less than the 2 GiB a store may send.
constexpr long memoryGrowthLimitKb = 1024 * 1024;

// On Linux ru_maxrss is the peak so far in KiB and does not fall again. A buffer that was
// allocated and freed between two calls therefore still shows in their difference.
long peakMemoryKb()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Sends blocks of "[" for as long as the client reads.
bool endlessBrackets (httplib::DataSink& sink, size_t length)
{
    // The block is built once and shared by all calls. The minimum keeps the last write within
    // what was asked for: with 1000 bytes left, 1000 are sent and not 65536. A failed write
    // returns false, which ends the sending once the client has gone.
    static const std::string block (65536, '[');
    return sink.write (block.data(), std::min (length, block.size()));
}

struct HostileAnswer
{
    const char* what;
    store::Handler answer;
};

const std::vector<HostileAnswer>& hostileAnswers()
{
    static const std::vector<HostileAnswer> answers {
        { "a body of nested brackets",
          [] (const httplib::Request&, httplib::Response& response) { store::reply::json (response, 200, std::string (1 << 20, '[')); } },
        { "a body of 2 GiB",
          [] (const httplib::Request&, httplib::Response& response) {
              response.status = 200;
              // The cast comes before the shift because 2 << 30 is 2147483648, one more than a
              // 32-bit int can hold. The length is announced, so a client could refuse before
              // reading the body.
              response.set_content_provider ((size_t) 2 << 30, "application/json",
                                             [] (size_t, size_t length, httplib::DataSink& sink) { return endlessBrackets (sink, length); });
          } },
        { "a chunked body that never ends",
          [] (const httplib::Request&, httplib::Response& response) {
              response.status = 200;
              // No call to sink.done() is made, so the body has no end of its own and the client
              // has to break off.
              response.set_chunked_content_provider ("application/json",
                                                     [] (size_t, httplib::DataSink& sink) { return endlessBrackets (sink, 65536); });
          } },
        { "a header of 1 MiB",
          [] (const httplib::Request&, httplib::Response& response) {
              response.set_header ("X-Padding", std::string (1 << 20, 'a'));
              store::reply::json (response, 200, "{}");
          } },
        { "a megabyte of short header lines",
          [] (const httplib::Request&, httplib::Response& response) {
              // Each line is short, but name prefix and value alone make 50 bytes, a million over
              // 20000 lines. A limit per line would not catch this; a limit on the whole header
              // does.
              for (int i = 0; i < 20000; ++i)
                  response.set_header ("X-Padding-" + std::to_string (i), std::string (40, 'a'));

              store::reply::json (response, 200, "{}");
          } },
    };

    return answers;
}

const char* const garbageStatusLines[] = {
    "HTTP/1.1 two hundred OK\r\nContent-Length: 2\r\n\r\n{}",
    "\x16\x03\x01\xff\xfe garbage \x00\x01\x02\r\n\r\n",
    "SSH-2.0-OpenSSH_9.2\r\n",
};

class HostileStoreTest : public ::testing::Test
{
protected:
    HostileStoreTest()
    {
        // The store is started before its origin is read. EXPECT is used because a constructor
        // cannot return early the way ASSERT requires.
        EXPECT_TRUE (store.start());
        pointAt (store.origin());
    }

    ~HostileStoreTest() override
    {
        // The queue goes first, while the servers it talks to and the session and settings it was
        // built with still exist. The site's own values come back last, when no request of the
        // queue can use them any more.
        queue.reset();
        store.stop();
        raw.stop();
        site::restoreBuildValues();
    }

    void pointAt (const std::string& origin)
    {
        // The certificate file remains the store's, even when the origin is that of the bare
        // listener.
        site::overrideForTesting ({ juce::String (origin), juce::String (store.caFile()) });
    }

    /** Runs `check` once for every hostile answer, the store giving it to every route, and once
        for every garbage status line from a bare listener.
    */
    void forEveryHostileStore (const std::function<void()>& check)
    {
        for (auto& hostile : hostileAnswers())
        {
            SCOPED_TRACE (hostile.what);
            store.answerEverything (hostile.answer);
            check();
        }

        // An empty handler takes the last hostile answer away, so that routes a test adds after
        // this helper can answer. The assertion below leaves only this helper, not the calling
        // test.
        store.answerEverything ({});
        ASSERT_TRUE (raw.start());
        pointAt (raw.origin());

        for (auto* garbage : garbageStatusLines)
        {
            SCOPED_TRACE (juce::String ("status line ") + juce::String (garbage).substring (0, 12).quoted());
            raw.replyWith (garbage);
            check();
        }

        // The download test goes on with the store after this call and relies on the origin being
        // back.
        pointAt (store.origin());
    }

    static Product product (const juce::MemoryBlock& installer)
    {
        Product result;
        result.slug = "velm-verb";
        result.name = "Velm Verb";
        PlatformBuild build;
        build.itemSlug = "velm-verb-linux";
        build.version = "1.4.2";
        build.installerType = "run";
        build.filename = "VelmVerb-1.4.2-Linux.run";
        // Size and hash are taken from the real installer bytes, so a failed job is due to the
        // server's answers and not to a wrong product.
        build.sizeBytes = (juce::int64) installer.getSize();
        build.sha256 = platform::Sha256::toHex (platform::Sha256::of (installer));
        result.build = build;
        return result;
    }

    DownloadJob waitUntilSettled (int id)
    {
        // 6000 rounds of 10 ms give about a minute. Running the message loop instead of sleeping
        // lets work posted to this thread go on. Paused counts as settled too, so a job that
        // pauses fails the caller's state check at once instead of using up the time.
        for (int i = 0; i < 6000; ++i)
        {
            auto job = queue->job (id);

            if (job && (DownloadJob::isTerminal (job->state) || job->state == State::Paused))
                return *job;

            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);
        }

        ADD_FAILURE() << "job " << id << " did not settle";
        return queue->job (id).value_or (DownloadJob {});
    }

    test::TempHome home;
    store::Store store;
    store::RawRecorder raw;
    // Built from the folder of home, which therefore has to be declared earlier.
    Settings settings { home.folder().getChildFile ("settings.json") };
    AuthSession auth;
    std::unique_ptr<DownloadQueue> queue;
};
} // namespace

TEST_F (HostileStoreTest, ApiCallsEndWithNoAnswerAndKeepMemoryBounded)
{
    auto before = peakMemoryKb();

    forEveryHostileStore ([]
    {
        auto result = apiRequest ("GET", "/ping");

        // The nested brackets arrive whole: a 200 whose body is not JSON. Everything else is no answer.
        EXPECT_TRUE (result.status == 0 || result.status == 200) << result.status;
        // A void value means that nothing was parsed, so not even the bracket body with status 200
        // may leave partial JSON behind.
        EXPECT_TRUE (result.json.isVoid());
        EXPECT_TRUE (result.code.isEmpty() && result.message.isEmpty());
    });

    EXPECT_LT (peakMemoryKb() - before, memoryGrowthLimitKb);
}

TEST_F (HostileStoreTest, RefreshEndsAndKeepsTheCatalogueItHad)
{
    auto state = std::make_unique<AppState>();

    forEveryHostileStore ([&]
    {
        state->refresh();

        // Waits up to about two minutes for the count of running refreshes to reach zero. The
        // check after the loop turns a refresh that hangs into a failure.
        for (int i = 0; i < 12000 && state->refreshing.load() > 0; ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        EXPECT_EQ (state->refreshing.load(), 0);
        // The state starts without products, so keeping what it had means staying empty, and no
        // manifest file may be written from a hostile answer.
        EXPECT_TRUE (state->manifest.products.empty());
        EXPECT_FALSE (AppPaths::manifestFile().exists());
    });

    state.reset();
}

// Every route hostile, or only the file link: the job ends with a sentence, nothing runs, and
// no more than the installer's size ever reaches the disk.
TEST_F (HostileStoreTest, DownloadsFailWithASentenceAndNothingRuns)
{
    // The installer is a script whose one effect is to create this file, so its absence shows that
    // the script did not run.
    auto marker = home.folder().getChildFile ("installer-ran");
    auto script = "#!/bin/sh\ntouch '" + marker.getFullPathName() + "'\n";
    juce::MemoryBlock installer (script.toRawUTF8(), script.getNumBytesAsUTF8());
    auto wanted = product (installer);
    queue = std::make_unique<DownloadQueue> (installerSteps (auth, settings, { 5000, 5, 400, 20, 3, 10 }), 5);

    auto expectFailedWithASentence = [&]
    {
        auto job = waitUntilSettled (queue->enqueue (wanted, true));
        EXPECT_EQ (job.state, State::Failed);
        EXPECT_TRUE (job.statusText.endsWithChar ('.')) << job.statusText;
        EXPECT_FALSE (marker.exists());

        // Looks at partial files as well as finished ones. The 2 GiB and endless bodies must be
        // cut off at the size the product announces.
        for (auto& file : AppPaths::downloadsFolder().findChildFiles (juce::File::findFiles, false))
            EXPECT_LE (file.getSize(), wanted.build->sizeBytes) << file.getFullPathName();
    };

    forEveryHostileStore (expectFailedWithASentence);

    // From here the download request gets an honest answer with the right size and hash, so the
    // job reaches the file link and meets the hostile reply there.
    store.apiRoute ("POST", "/download", [&] (const httplib::Request&, httplib::Response& response) {
        auto* answer = new juce::DynamicObject();
        answer->setProperty ("url", juce::String (store.origin()) + store::apiBasePath + "/file?item=velm-verb-linux");
        answer->setProperty ("size_bytes", wanted.build->sizeBytes);
        answer->setProperty ("sha256", wanted.build->sha256);
        // The var takes shared ownership of the object created above and frees it after the text
        // is made.
        store::reply::json (response, 200, juce::JSON::toString (juce::var (answer), true).toStdString());
    });

    for (auto& hostile : hostileAnswers())
    {
        SCOPED_TRACE (juce::String ("file link: ") + hostile.what);
        // Registered anew for each hostile answer, while the honest download route stays in place.
        store.apiRoute ("GET", "/file", hostile.answer);
        expectFailedWithASentence();
    }
}
} // namespace velm
