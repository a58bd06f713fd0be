/*
 * Fetches an installer over HTTP into the download folder while a second thread writes it to disk.
 * transferInstaller settles the folder and file names and skips the network when a file of the
 * right size is already there. Otherwise Transfer asks the API for a link, measures what a partial
 * file already holds, requests the rest and loops over reads, looking for stop, pause and cancel
 * before each one. The partial file gets its final name only once the byte count matches; the
 * content is not hashed here, which is left to verifyInstaller.
 */
#include "installs/InstallerTransfer.h"

#include "site/SiteConstants.h"
#include "model/ReadingRules.h"
#include "net/HttpStream.h"
#include "platform/BackgroundFileWriter.h"
#include "platform/FileModes.h"
#include "platform/PlatformNames.h"

#include <string>

namespace velm
{
namespace
{
constexpr int readBufferSize = 262144;

// Each read fills at most one of the writer's buffers; several of them let the network run
// on while the disk is briefly slower.
constexpr size_t writeBufferSize = readBufferSize;
// 16 buffers of 262144 bytes let the network run up to 4 MiB ahead of the disk.
constexpr int writeBuffers = 16;
constexpr int largestRefusalBody = 64 * 1024;

using State = DownloadJob::State;

// The order matters: status 0 means no HTTP answer came, so there is no code to look at, and the
// specific "not ready" code is tested before the general 401. The site's own message is used only
// when none of the known cases fits.
juce::String linkRequestFailure (const ApiResult& answer)
{
    if (answer.status == 0)
        return noConnectionToSite();

    if (answer.code == "orvo_velm_not_ready")
        return "This installer is being updated. Try again in a minute.";

    if (answer.status == 401)
        return "Sign in to download this plugin.";

    if (answer.code == "orvo_velm_not_entitled")
        return "This account cannot download this plugin.";

    return answer.message.isNotEmpty() ? answer.message : juce::String ("The download could not start.");
}

// The refusal's bytes as they came: they need not be UTF-8, so they never become a juce::String.
std::string readRefusal (HttpStream& stream)
{
    std::string body;
    char buffer[4096];

    // The size is tested after each read, so the body can end up to one buffer past the limit, but
    // an endless refusal cannot grow it further.
    for (int count; (count = stream.read (buffer, sizeof (buffer))) > 0 && body.size() < (size_t) largestRefusalBody;)
        body.append (buffer, (size_t) count);

    return body;
}

class Transfer
{
public:
    Transfer (DownloadQueue& q, int jobId, AuthSession& session, const InstallerTimings& waits)
        : queue (q), id (jobId), auth (session), timings (waits)
    {
    }

    bool run (const DownloadJob& job, const juce::File& finalFile, const juce::File& partialFile)
    {
        // Runs at most twice: only an expired link leads to a second pass, and retried blocks a
        // third. The second pass asks for a new link and measures the partial file again.
        for (bool retried = false;;)
        {
            auto link = requestLink (job);

            // requestLink has already failed the job with its own message, so nothing is reported
            // here.
            if (link.isEmpty())
                return false;

            auto offset = resumeOffset (partialFile, job.totalBytes);
            HttpStream stream (fileRequest (link, offset));

            if (! stream.open())
                return fail ("The download was interrupted. Retry to pick up where it stopped.");

            auto status = stream.getStatusCode();

            if (status == 403)
            {
                // The body is read only on the first 403; a second one fails whatever its reason.
                if (! retried && readRefusal (stream).find ("orvo_velm_url_expired") != std::string::npos)
                {
                    retried = true;
                    continue;
                }

                return fail ("The site refused this download.");
            }

            // A 200 in answer to a Range request means the server is sending the whole file from
            // byte 0. Appending that to the partial file would corrupt it, so the old bytes go and
            // the count restarts. A 206 keeps the offset.
            if (status == 200 && offset > 0)
            {
                partialFile.deleteFile();
                offset = 0;
            }
            else if (status != 200 && status != 206)
            {
                return fail ("The download failed (HTTP " + juce::String (status) + ").");
            }

            return receive (stream, offset, job.totalBytes, finalFile, partialFile);
        }
    }

private:
    // Returns false so that a caller can record the failure and leave in one statement.
    bool fail (const juce::String& message)
    {
        queue.fail (id, message);
        return false;
    }

    juce::String requestLink (const DownloadJob& job)
    {
        auto* body = new juce::DynamicObject();
        body->setProperty ("item", job.build.itemSlug);
        body->setProperty ("platform", platform::names::platformKey);
        // The var takes shared ownership of the object, so body needs no delete.
        juce::var request (body);

        // A signed-in user's request goes through the session even for a free plugin. The
        // anonymous call is used only when nobody is signed in and the job is marked publicFree.
        auto answer = (auth.isSignedIn() || ! job.publicFree) ? auth.post ("/download", request)
                                                                : apiRequest ("POST", "/download", request);

        if (! answer.succeeded())
        {
            fail (linkRequestFailure (answer));
            return {};
        }

        auto size = readInt64 (answer.json, "size_bytes", 0);
        auto digest = readString (answer.json, "sha256").toLowerCase();

        // The link is used only if the site still describes the build this job was queued for;
        // otherwise the bytes would fail the later hash check after a full download. The site's
        // digest is lowercased first, so the catalogue's must be lowercase to match.
        if (size != job.totalBytes || digest != job.build.sha256)
        {
            if (queue.onCatalogueStale)
                queue.onCatalogueStale();

            fail ("A newer build was just published. Refresh the library and try again.");
            return {};
        }

        auto link = readString (answer.json, "url");

        // Only links under the API's own file address are accepted, so an answer cannot send the
        // transfer to another host at this point.
        if (! link.startsWith (site::apiBase() + "/file?"))
        {
            fail ("The site returned an unexpected download link.");
            return {};
        }

        return link;
    }

    static juce::int64 resumeOffset (const juce::File& partialFile, juce::int64 totalBytes)
    {
        if (! partialFile.existsAsFile())
            return 0;

        auto size = partialFile.getSize();

        // A partial file larger than the expected size cannot be a beginning of this build, so it
        // is dropped and the transfer starts at 0.
        if (size > totalBytes)
        {
            partialFile.deleteFile();
            return 0;
        }

        return size;
    }

    HttpRequest fileRequest (const juce::String& link, juce::int64 offset) const
    {
        HttpRequest request;
        request.url = link;
        request.timeoutMs = timings.connectionTimeoutMs;
        request.maxRedirects = timings.redirectsFollowed;
        request.headers.add (juce::String ("User-Agent: Orvo-Velm/") + identity::applicationVersion + " ("
                             + platform::names::userAgentSystem + ")");

        // Offsets count from zero: with 1000 bytes on disk the header asks for "bytes=1000-", the
        // first byte still lacking. Without an offset no Range is sent and a plain 200 is
        // expected.
        if (offset > 0)
            request.headers.add ("Range: bytes=" + juce::String (offset) + "-");

        return request;
    }

    bool receive (HttpStream& stream, juce::int64 offset, juce::int64 totalBytes, const juce::File& finalFile,
                  const juce::File& partialFile)
    {
        // The file is written on a thread of its own while the next bytes arrive; a fresh start
        // empties it, so old content never survives. It stays in the system's cache: the check
        // reads it straight back, and waiting for the disk would hold the transfer to its pace.
        using Writer = platform::BackgroundFileWriter;
        Writer::Options options;
        options.bufferBytes = writeBufferSize;
        options.buffers = writeBuffers;
        auto file = std::make_unique<Writer> (partialFile, offset == 0 ? Writer::Start::empty : Writer::Start::atEnd,
                                              options);

        if (! file->openedOk())
            return fail ("Orvo Velm cannot write to the download folder.");

        // Counts from the start of the file, not of this connection, so a resumed transfer
        // compares directly with totalBytes. The speed sample starts at the same value, which
        // keeps bytes from an earlier run out of the speed.
        auto received = offset;
        auto lastSampleTime = juce::Time::getMillisecondCounterHiRes();
        auto lastSampleBytes = received;
        double speed = 0.0;

        queue.apply (id, [&] (DownloadJob& j)
        {
            j.downloadedBytes = offset;
            j.bytesPerSecond = 0.0;
            j.statusText = "Downloading";
        });

        // A stop request leaves the loop like an early end of the stream: the bytes so far are
        // flushed, the job fails as stopped early, and the partial file stays for a later resume.
        while (! queue.shouldStop())
        {
            if (queue.isPauseRequested (id))
            {
                // The buffered bytes are written and the file closed before the job becomes
                // Paused, because a resume takes its offset from the partial file's size.
                file->flush();
                file.reset();

                // A cancel that came with the pause wins, and takes the partial file with it.
                auto paused = queue.advance (id, { State::Downloading }, State::Paused, "Paused");

                if (! paused && queue.isCancelRequested (id))
                    partialFile.deleteFile();

                return false;
            }

            if (queue.isCancelRequested (id))
            {
                // The writer is closed before the delete, so its thread cannot still be writing to
                // the file being removed.
                file.reset();
                partialFile.deleteFile();
                queue.advance (id, { State::Downloading }, State::Cancelled, "Cancelled");
                return false;
            }

            // Bytes beyond the catalogue's size are never written: the file could not match anyway,
            // and an answer that never ends would fill the disk.
            auto wanted = (int) juce::jmin<juce::int64> (readBufferSize, (juce::int64) file->spaceSize(),
                                                         totalBytes - received);

            // The normal end: once received equals totalBytes the third limit is 0 and no further
            // read is made.
            if (wanted < 1)
                break;

            // The bytes arrive straight in the writer's buffer.
            auto count = stream.read (file->space(), wanted);

            // End of stream and read error are treated alike; the size comparison after the loop
            // tells whether the file is complete.
            if (count < 1)
                break;

            if (! file->commit ((size_t) count))
                return fail ("The disk is full or the download folder is not writable.");

            received += count;
            auto now = juce::Time::getMillisecondCounterHiRes();

            if (now - lastSampleTime > timings.progressIntervalMs)
            {
                // Bytes over seconds, then smoothed: the first sample is taken as it is, later
                // ones count 30 per cent. With a speed of 2000000 and a new sample of 1000000 the
                // result is 1700000, so short dips do not make the display jump.
                auto instant = (double) (received - lastSampleBytes) / ((now - lastSampleTime) / 1000.0);
                speed = speed <= 0.0 ? instant : 0.3 * instant + 0.7 * speed;
                lastSampleTime = now;
                lastSampleBytes = received;
                queue.apply (id, [received, speed] (DownloadJob& j) { j.downloadedBytes = received; j.bytesPerSecond = speed; });
            }
        }

        // Writing lags behind the loop, so the last buffers may still be pending here. The rename
        // must wait until they are known to be written.
        if (! file->flush())
            return fail ("The disk is full or the download folder is not writable.");

        file.reset();

        if (received != totalBytes)
        {
            queue.apply (id, [received] (DownloadJob& j) { j.downloadedBytes = received; });
            return fail ("The download stopped early. Retry to pick up where it stopped.");
        }

        // The rename comes last, so an interrupted transfer leaves its bytes under the ".part"
        // name and not under the final one.
        finalFile.deleteFile();

        if (! partialFile.moveFileTo (finalFile))
            return fail ("Orvo Velm could not save the installer.");

        queue.apply (id, [totalBytes] (DownloadJob& j) { j.downloadedBytes = totalBytes; j.bytesPerSecond = 0.0; });
        return true;
    }

    DownloadQueue& queue;
    int id;
    AuthSession& auth;
    // Held by reference like the queue and session, which suffices because a Transfer lives only
    // for the one run call.
    const InstallerTimings& timings;
};
} // namespace

bool transferInstaller (DownloadQueue& queue, int id, AuthSession& auth, const Settings::Values& settings,
                        const InstallerTimings& timings)
{
    auto job = queue.job (id);

    if (! job)
        return false;

    auto folder = downloadFolder (settings);
    folder.createDirectory();

    // Tested after the folder is created, so that a new folder is judged by the permissions it
    // really got.
    if (platform::isChangeableByOthers (folder))
    {
        queue.fail (id, "Other users can change files in the download folder " + folder.getFullPathName()
                            + ", so Orvo Velm does not use it. Choose a folder of your own in Settings.");
        return false;
    }

    auto finalFile = folder.getChildFile (installerFileName (job->build));
    auto partialFile = finalFile.getSiblingFile (finalFile.getFileName() + ".part");

    // Set before the shortcut below, since the verification and installer steps find the file
    // through the job's filePath.
    queue.apply (id, [&] (DownloadJob& j) { j.filePath = finalFile.getFullPathName(); });

    // Only the size is compared; the hash follows in verifyInstaller. The job stays Waiting on
    // this path, which is why that step accepts Waiting as well as Downloading.
    if (finalFile.existsAsFile() && finalFile.getSize() == job->totalBytes)
    {
        queue.apply (id, [] (DownloadJob& j) { j.downloadedBytes = j.totalBytes; });
        return true;
    }

    // Fails when the job has left Waiting in the meantime, and then no request is sent.
    if (! queue.advance (id, { State::Waiting }, State::Downloading, "Starting"))
        return false;

    return Transfer (queue, id, auth, timings).run (*job, finalFile, partialFile);
}
} // namespace velm
