// Transfers and verifies a large installer from the local store, next to curl fetching the
// same link and `openssl dgst -sha256` hashing the same file, round by round, and reports
// the peak memory after a small and after a large transfer (it must not grow with the size).
//
//   bench_transfer [size in MiB, default 1024] [rounds, default 3]
//
// Each figure is one line that starts with its label and a colon; times are medians over the
// rounds, ratios the median of the round-by-round ratios:
//   transfer: velm 1.31 s, curl 1.30 s, throughput ratio 0.99 (goal >= 0.95)
//   verification: velm 0.80 s, openssl 0.86 s, throughput ratio 1.07 (goal >= 0.90)
//   transfer + verify: velm 2.11 s, curl + openssl 2.16 s, time ratio 0.98 (goal <= 1.05)
//   peak memory: 20.1 MiB after 64 MiB, 20.3 MiB after 1024 MiB, growth 0.2 MiB

#include "installs/InstallerTransfer.h"
#include "installs/InstallerVerification.h"
#include "platform/AtomicFile.h"
#include "platform/Sha256.h"
#include "site/SiteConstants.h"
#include "tools/store/DownloadRoutes.h"
#include "tools/store/Replies.h"
#include "tools/store/Store.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{
using namespace velm;

double peakMemoryMiB()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_maxrss / 1024.0;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    auto middle = values.size() / 2;
    return values.size() % 2 == 1 ? values[middle] : (values[middle - 1] + values[middle]) / 2.0;
}

juce::File makeInstaller (const juce::File& file, juce::int64 mebibytes)
{
    juce::FileOutputStream out (file);
    out.setPosition (0);
    out.truncate();
    juce::HeapBlock<char> block (1 << 20);
    juce::Random random (1);

    for (int i = 0; i < (1 << 20); ++i)
        block[i] = (char) random.nextInt (256);

    for (juce::int64 i = 0; i < mebibytes; ++i)
    {
        block[0] = (char) i;
        out.write (block.get(), 1 << 20);
    }

    return file;
}

juce::String digestOf (const juce::File& file)
{
    platform::Sha256 hash;
    juce::FileInputStream in (file);
    juce::HeapBlock<char> buffer (1 << 20);

    for (int n; (n = in.read (buffer.get(), 1 << 20)) > 0;)
        hash.update (buffer.get(), (size_t) n);

    return platform::Sha256::toHex (hash.finish());
}

double secondsOf (const std::function<void()>& work)
{
    auto start = juce::Time::getMillisecondCounterHiRes();
    work();
    return (juce::Time::getMillisecondCounterHiRes() - start) / 1000.0;
}

struct Installer
{
    juce::String item;
    juce::File file;
    juce::String digest;
};

// The store runs in a process of its own, as the site does for curl and for us alike, so
// nothing in this process but the client competes for its locks, caches and processors.
class StoreProcess
{
public:
    bool start (const std::vector<Installer>& installers)
    {
        int ready[2], stop[2];

        if (::pipe (ready) != 0 || ::pipe (stop) != 0)
            return false;

        child = ::fork();

        if (child == 0)
        {
            ::close (ready[0]);
            ::close (stop[1]);
            serve (installers, ready[1], stop[0]);
            ::_exit (0);
        }

        ::close (ready[1]);
        ::close (stop[0]);
        stopWriter = stop[1];

        std::string text;
        char c;

        while (::read (ready[0], &c, 1) == 1)
            text += c;

        ::close (ready[0]);
        auto lines = juce::StringArray::fromLines (juce::String (text));
        origin = lines[0];
        caFile = lines[1];
        return child > 0 && origin.isNotEmpty();
    }

    ~StoreProcess()
    {
        if (child > 0)
        {
            ::close (stopWriter);
            ::waitpid (child, nullptr, 0);
        }
    }

    juce::String origin, caFile;

private:
    static void serve (const std::vector<Installer>& installers, int readyWriter, int stopReader)
    {
        juce::ScopedJuceInitialiser_GUI framework;
        store::Store store;

        if (store.start())
        {
            auto find = [&installers] (const std::string& item) -> const Installer*
            {
                for (auto& installer : installers)
                    if (installer.item.toStdString() == item)
                        return &installer;

                return nullptr;
            };

            store.apiRoute ("POST", "/download",
                            [&] (const httplib::Request& request, httplib::Response& response)
                            {
                                auto item =
                                    juce::JSON::parse (juce::String (request.body)).getProperty ("item", {}).toString();
                                auto* installer = find (item.toStdString());

                                if (installer == nullptr)
                                    return store::reply::json (response, 404, "{}");

                                auto link = store.origin() + store::apiBasePath + "/file?item=" + item.toStdString();
                                store::reply::json (response, 200,
                                                    "{\"url\":\"" + link + "\",\"size_bytes\":" +
                                                        std::to_string (installer->file.getSize()) + ",\"sha256\":\"" +
                                                        installer->digest.toStdString() + "\"}");
                            });
            store.apiRoute ("GET", "/file",
                            [&] (const httplib::Request& request, httplib::Response& response)
                            {
                                if (auto* installer = find (request.get_param_value ("item")))
                                    store::sendFile (request, response, installer->file);
                                else
                                    response.status = 404;
                            });

            auto text = store.origin() + "\n" + store.caFile() + "\n";
            [[maybe_unused]] auto written = ::write (readyWriter, text.data(), text.size());
        }

        ::close (readyWriter);
        char c;
        while (::read (stopReader, &c, 1) > 0)
        {
        }
        store.stop();
    }

    pid_t child = -1;
    int stopWriter = -1;
};

struct Timing
{
    double transfer = 0, verification = 0;
    bool ok = false;
};

// One job through the real transfer and verification steps, each step timed on the worker.
Timing transferAndVerify (const Installer& installer, const juce::File& downloads, AuthSession& auth)
{
    PlatformBuild build;
    build.itemSlug = installer.item;
    build.filename = "Bench-Linux.run";
    build.sizeBytes = installer.file.getSize();
    build.sha256 = installer.digest;

    Product product;
    product.slug = "bench";
    product.build = build;
    downloads.getChildFile (build.filename).deleteFile();

    Settings::Values settings;
    settings.downloadDir = downloads.getFullPathName();
    InstallerTimings timings;
    juce::WaitableEvent finished;
    Timing timing;

    DownloadQueue::Steps steps;
    steps.download = [&] (DownloadQueue& q, int id)
    {
        bool ok = false;
        timing.transfer = secondsOf ([&] { ok = transferInstaller (q, id, auth, settings, timings); });

        if (! ok)
            finished.signal();

        return ok;
    };
    steps.verify = [&] (DownloadQueue& q, int id)
    {
        timing.verification = secondsOf ([&] { timing.ok = verifyInstaller (q, id); });
        q.apply (id, [] (DownloadJob& j) { j.state = DownloadJob::State::Finished; });
        finished.signal();
        return false;
    };

    DownloadQueue queue (steps);
    queue.enqueue (product, true);
    finished.wait (-1);

    if (! timing.ok)
        std::printf ("failed: %s\n", queue.jobs().front().statusText.toRawUTF8());

    platform::removeFileIfPresent (verifiedCopyOf (build));
    downloads.getChildFile (build.filename).deleteFile();
    return timing;
}
} // namespace

int main (int argc, char** argv)
{
    auto mebibytes = argc > 1 ? juce::String (argv[1]).getLargeIntValue() : 1024;
    auto rounds = argc > 2 ? juce::jmax (1, juce::String (argv[2]).getIntValue()) : 3;

    auto folder =
        juce::File::getSpecialLocation (juce::File::tempDirectory).getNonexistentChildFile ("velm-bench-transfer", "");
    folder.createDirectory();
    auto downloads = folder.getChildFile ("downloads");
    downloads.createDirectory();

    // The verified copies go below the data folder: keep them out of the user's own.
    setenv ("XDG_DATA_HOME", folder.getChildFile ("data").getFullPathName().toRawUTF8(), 1);

    Installer small {"small", makeInstaller (folder.getChildFile ("small.run"), 64), {}};
    Installer large {"large", makeInstaller (folder.getChildFile ("large.run"), mebibytes), {}};
    small.digest = digestOf (small.file);
    large.digest = digestOf (large.file);

    // Before any thread starts here: the store's process is a plain fork of this one.
    StoreProcess store;

    if (! store.start ({small, large}))
        return 1;

    juce::ScopedJuceInitialiser_GUI framework;
    site::overrideForTesting ({store.origin, store.caFile});
    AuthSession auth;

    transferAndVerify (small, downloads, auth);
    auto peakAfterSmall = peakMemoryMiB();

    auto link = store.origin + juce::String (store::apiBasePath) + "/file?item=large";
    auto curlCommand = "curl -s -o /dev/null --cacert '" + store.caFile + "' '" + link + "'";
    auto opensslCommand = "openssl dgst -sha256 '" + large.file.getFullPathName() + "' > /dev/null";

    std::vector<double> transfer, verification, curl, openssl, transferRatio, verificationRatio, sumRatio;
    bool allInstalled = true;

    for (int round = 0; round < rounds; ++round)
    {
        auto ours = transferAndVerify (large, downloads, auth);
        allInstalled = allInstalled && ours.ok;
        auto curlSeconds = secondsOf ([&] { std::system (curlCommand.toRawUTF8()); });
        auto opensslSeconds = secondsOf ([&] { std::system (opensslCommand.toRawUTF8()); });

        transfer.push_back (ours.transfer);
        verification.push_back (ours.verification);
        curl.push_back (curlSeconds);
        openssl.push_back (opensslSeconds);
        transferRatio.push_back (curlSeconds / ours.transfer);
        verificationRatio.push_back (opensslSeconds / ours.verification);
        sumRatio.push_back ((ours.transfer + ours.verification) / (curlSeconds + opensslSeconds));
    }

    auto peakAfterLarge = peakMemoryMiB();
    std::vector<double> sums, anchorSums;

    for (size_t i = 0; i < transfer.size(); ++i)
    {
        sums.push_back (transfer[i] + verification[i]);
        anchorSums.push_back (curl[i] + openssl[i]);
    }

    std::printf ("installer: %lld MiB, %d rounds\n", (long long) mebibytes, rounds);
    std::printf ("transfer: velm %.2f s, curl %.2f s, throughput ratio %.2f (goal >= 0.95)\n", median (transfer),
                 median (curl), median (transferRatio));
    std::printf ("verification: velm %.2f s, openssl %.2f s, throughput ratio %.2f (goal >= 0.90)\n",
                 median (verification), median (openssl), median (verificationRatio));
    std::printf ("transfer + verify: velm %.2f s, curl + openssl %.2f s, time ratio %.2f (goal <= 1.05)\n",
                 median (sums), median (anchorSums), median (sumRatio));
    std::printf ("peak memory: %.1f MiB after 64 MiB, %.1f MiB after %lld MiB, growth %.1f MiB\n", peakAfterSmall,
                 peakAfterLarge, (long long) mebibytes, peakAfterLarge - peakAfterSmall);

    // Lines for the summary table: measure key, ours, the anchor's (medians over the rounds);
    // none when a round failed, so the table says the row was not measured.
    if (allInstalled)
    {
        std::printf ("row\ttransfer\t%.3f\t%.3f\n", median (transfer), median (curl));
        std::printf ("row\tverification\t%.3f\t%.3f\n", median (verification), median (openssl));
        std::printf ("row\ttransfer+verify\t%.3f\t%.3f\n", median (sums), median (anchorSums));
        std::printf ("row\tpeak-memory\t%.1f\t%.1f\n", peakAfterLarge, peakAfterSmall);
    }

    site::restoreBuildValues();
    folder.deleteRecursively();
    return allInstalled ? 0 : 1;
}
