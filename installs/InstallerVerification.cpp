#include "installs/InstallerVerification.h"

#include "installs/InstallerSteps.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/PlatformNames.h"
#include "platform/Sha256.h"
#include "site/SiteConstants.h"
#include "storage/AppPaths.h"

namespace velm
{
namespace
{
constexpr int chunkSize = 1048576;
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
    juce::FileInputStream input (file);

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
    auto output = std::make_unique<juce::FileOutputStream> (copy, chunkSize);

    if (! output->openedOk())
    {
        queue.fail (id, notCopied);
        return false;
    }

    platform::Sha256 hash;
    juce::HeapBlock<char> buffer (chunkSize);
    juce::int64 total = 0;
    auto copied = true;

    for (int count; (count = input.read (buffer.get(), chunkSize)) > 0;)
    {
        hash.update (buffer.get(), (size_t) count);
        total += count;
        copied = copied && output->write (buffer.get(), (size_t) count);
    }

    output->flush();
    copied = copied && output->getStatus().wasOk();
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
