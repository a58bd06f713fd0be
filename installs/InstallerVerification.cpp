#include "installs/InstallerVerification.h"

#include "installs/InstallerSteps.h"
#include "platform/AtomicFile.h"
#include "platform/BackgroundFileWriter.h"
#include "platform/Folders.h"
#include "platform/PlatformNames.h"
#include "platform/SequentialFileReader.h"
#include "platform/Sha256.h"
#include "site/SiteConstants.h"
#include "storage/AppPaths.h"

namespace velm
{
namespace
{
// Large reads keep the disk busy; the buffers in hand let reading, hashing and writing each
// run ahead while another is briefly slower.
constexpr size_t chunkSize = 4 << 20;
constexpr int copyBuffers = 4;
using State = DownloadJob::State;

const char* const notCopied = "Orvo Velm could not copy the installer to run it. Check that the disk has free space.";

// Copies from one earlier job or an interrupted run are never started.
void removeEarlierCopies (const juce::File& folder)
{
    for (auto& earlier : folder.findChildFiles (juce::File::findFiles, false, "*"))
        platform::removeFileIfPresent (earlier);
}
} // namespace

SignatureCheck checkInstallerSignature (const juce::File&)
{
    return { false, false,
             juce::String ("Signature checking is not available on ") + platform::names::systemName + " in this build." };
}

juce::String unsignedInstallerText()
{
    return juce::String ("This installer is not code signed yet, so ") + platform::names::systemName
           + " may warn you. Only install it if you expected that.";
}

juce::File verifiedCopyOf (const PlatformBuild& build)
{
    return AppPaths::verifiedInstallersFolder().getChildFile (installerFileName (build));
}

bool verifyInstaller (DownloadQueue& queue, int id)
{
    auto job = queue.job (id);

    if (! job)
        return false;

    if (! queue.advance (id, { State::Waiting, State::Downloading }, State::Checking, "Checking the download"))
        return false;

    juce::File file (job->filePath);
    platform::SequentialFileReader input (file);

    if (job->filePath.isEmpty() || ! input.openedOk())
    {
        queue.fail (id, "The downloaded installer could not be read.");
        return false;
    }

    // The bytes are hashed as they are copied into a folder only this user can change, and
    // that copy is what runs: a file swapped in the download folder after the check never does.
    auto copy = verifiedCopyOf (job->build);

    if (! platform::createPrivateFolder (copy.getParentDirectory()))
    {
        queue.fail (id, notCopied);
        return false;
    }

    removeEarlierCopies (copy.getParentDirectory());

    // Each chunk is read into the writer's own buffer, then hashed and written at the same
    // time on two threads, so the copy holds exactly the bytes hashed, and reading, hashing
    // and writing overlap. The installer is read once more, when it runs: neither file is
    // kept in the system's cache.
    platform::Sha256 hash;
    using Writer = platform::BackgroundFileWriter;
    Writer::Options options;
    options.bufferBytes = chunkSize;
    options.buffers = copyBuffers;
    options.reader = [&hash] (const char* data, size_t size) { hash.update (data, size); };
    options.keepOutOfCache = true;
    auto output = std::make_unique<Writer> (copy, Writer::Start::empty, options);

    if (! output->openedOk())
    {
        queue.fail (id, notCopied);
        return false;
    }

    juce::int64 total = 0;
    auto copied = true;

    for (juce::int64 count; (count = input.read (output->space(), output->spaceSize())) > 0;)
    {
        total += count;
        copied = output->commit ((size_t) count) && copied;
    }

    copied = output->flush() && copied;
    output.reset();

    auto digest = platform::Sha256::toHex (hash.finish());

    if (total != job->totalBytes || digest != job->build.sha256)
    {
        platform::removeFileIfPresent (copy);
        file.deleteFile();
        queue.fail (id, "The download did not match what " + site::siteHost()
                            + " published, so it was deleted and not installed. Try again.");
        return false;
    }

    if (! copied)
    {
        platform::removeFileIfPresent (copy);
        queue.fail (id, notCopied);
        return false;
    }

    if (job->build.installerType != "pkg")
        return true;

    queue.apply (id, [] (DownloadJob& j) { j.statusText = "Checking the signature"; });
    auto check = checkInstallerSignature (copy);

    if (check.verified)
        return true;

    auto confirmed = queue.isConfirmed (id);

    if (confirmed)
        return true;

    platform::removeFileIfPresent (copy);

    if (! job->build.signedKnown || job->build.isSigned || check.isSigned)
    {
        file.deleteFile();
        queue.fail (id, check.message + " It was deleted and not installed.");
        return false;
    }

    queue.advance (id, { State::Checking }, State::AwaitingConfirmation, unsignedInstallerText());
    return false;
}
} // namespace velm
