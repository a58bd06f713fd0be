// Transfers and verifies a large installer from the local store, next to curl fetching the
// same link and `openssl dgst -sha256` hashing the same file, the transfer and the
// verification timed apart, and reports the peak memory after a small and after a large
// transfer (it must not grow with the file's size).
//
//   bench_transfer [size in MiB, default 1024]

#include "site/SiteConstants.h"
#include "installs/InstallerTransfer.h"
#include "installs/InstallerVerification.h"
#include "platform/Sha256.h"
#include "tools/store/DownloadRoutes.h"
#include "tools/store/Replies.h"
#include "tools/store/Store.h"

#include <cstdio>
#include <sys/resource.h>

namespace
{
using namespace velm;

double peakMemoryMiB()
{
    rusage usage {};
    getrusage (RUSAGE_SELF, &usage);
    return (double) usage.ru_maxrss / 1024.0;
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

struct Timings
{
    double transfer = 0.0, verification = 0.0, total = 0.0;
    bool installed = false;
};

Timings transferAndVerify (store::Store& store, const juce::File& source, const juce::File& downloads, AuthSession& auth)
{
    Timings timings;
    PlatformBuild build;
    build.itemSlug = "bench";
    build.filename = "Bench-Linux.run";
    build.sizeBytes = source.getSize();
    build.sha256 = digestOf (source);

    store.apiRoute ("POST", "/download", [&] (const httplib::Request&, httplib::Response& response) {
        auto link = store.origin() + store::apiBasePath + "/file?item=bench";
        store::reply::json (response, 200, "{\"url\":\"" + link + "\",\"size_bytes\":" + std::to_string (build.sizeBytes)
                                               + ",\"sha256\":\"" + build.sha256.toStdString() + "\"}");
    });
    store.apiRoute ("GET", "/file", [&] (const httplib::Request& request, httplib::Response& response) {
        store::sendFile (request, response, source);
    });

    Product product;
    product.slug = "bench";
    product.build = build;
    downloads.getChildFile (build.filename).deleteFile();

    Settings::Values settings;
    settings.downloadDir = downloads.getFullPathName();
    InstallerTimings waits;
    juce::WaitableEvent finished;

    DownloadQueue::Steps steps;
    steps.download = [&] (DownloadQueue& q, int id) {
        bool ok = false;
        timings.transfer = secondsOf ([&] { ok = transferInstaller (q, id, auth, settings, waits); });
        return ok;
    };
    steps.verify = [&] (DownloadQueue& q, int id)
    {
        bool ok = false;
        timings.verification = secondsOf ([&] { ok = verifyInstaller (q, id); });
        q.apply (id, [ok] (DownloadJob& j) { j.state = DownloadJob::State::Finished; j.installed = ok; });
        finished.signal();
        return false;
    };

    DownloadQueue queue (steps);
    timings.total = secondsOf ([&] {
        queue.enqueue (product, true);
        finished.wait (-1);
    });

    auto job = queue.jobs().front();

    timings.installed = job.installed;

    if (! job.installed)
        std::printf ("transfer failed: %s\n", job.statusText.toRawUTF8());

    return timings;
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    auto mebibytes = argc > 1 ? juce::String (argv[1]).getLargeIntValue() : 1024;

    // A folder of this run's own: two runs at once must not delete each other's files.
    auto folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                      .getNonexistentChildFile ("velm-bench-transfer", {}, false);
    folder.createDirectory();
    auto downloads = folder.getChildFile ("downloads");
    downloads.createDirectory();

    store::Store store;

    if (! store.start())
        return 1;

    site::overrideForTesting ({ juce::String (store.origin()), juce::String (store.caFile()) });
    AuthSession auth;

    auto small = makeInstaller (folder.getChildFile ("small.run"), 64);
    transferAndVerify (store, small, downloads, auth);
    auto peakAfterSmall = peakMemoryMiB();

    auto large = makeInstaller (folder.getChildFile ("large.run"), mebibytes);
    auto ours = transferAndVerify (store, large, downloads, auth);
    auto peakAfterLarge = peakMemoryMiB();

    auto link = store.origin() + store::apiBasePath + "/file?item=bench";
    auto curlCommand = "curl -s -o /dev/null --cacert '" + store.caFile() + "' '" + link + "'";
    auto curlSeconds = secondsOf ([&] { std::system (curlCommand.c_str()); });
    auto opensslCommand = "openssl dgst -sha256 '" + large.getFullPathName().toStdString() + "' > /dev/null";
    auto opensslSeconds = secondsOf ([&] { std::system (opensslCommand.c_str()); });

    auto mib = (double) mebibytes;
    std::printf ("installer: %lld MiB\n", (long long) mebibytes);
    std::printf ("velm transfer            %7.2f s  %8.1f MiB/s\n", ours.transfer, mib / ours.transfer);
    std::printf ("velm verification        %7.2f s  %8.1f MiB/s\n", ours.verification, mib / ours.verification);
    std::printf ("velm transfer + verify   %7.2f s  %8.1f MiB/s\n", ours.total, mib / ours.total);
    std::printf ("curl (same link)         %7.2f s  %8.1f MiB/s\n", curlSeconds, mib / curlSeconds);
    std::printf ("openssl dgst -sha256     %7.2f s  %8.1f MiB/s\n", opensslSeconds, mib / opensslSeconds);
    std::printf ("curl + openssl           %7.2f s\n", curlSeconds + opensslSeconds);
    std::printf ("peak memory after a 64 MiB transfer: %.1f MiB; after %lld MiB: %.1f MiB\n", peakAfterSmall,
                 (long long) mebibytes, peakAfterLarge);

    // Lines for the summary table: measure key, ours, the anchor's; none for a failed transfer.
    if (ours.installed)
    {
        std::printf ("row\ttransfer\t%.3f\t%.3f\n", ours.transfer, curlSeconds);
        std::printf ("row\tverification\t%.3f\t%.3f\n", ours.verification, opensslSeconds);
        std::printf ("row\ttransfer+verify\t%.3f\t%.3f\n", ours.total, curlSeconds + opensslSeconds);
        std::printf ("row\tpeak-memory\t%.1f\t%.1f\n", peakAfterLarge, peakAfterSmall);
    }

    store.stop();
    site::restoreBuildValues();
    folder.deleteRecursively();
    return ours.installed ? 0 : 1;
}
