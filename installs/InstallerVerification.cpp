#include "installs/InstallerVerification.h"

#include "site/SiteConstants.h"
#include "platform/PlatformNames.h"
#include "platform/Sha256.h"

namespace velm
{
namespace
{
constexpr int chunkSize = 1048576;
using State = DownloadJob::State;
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

    platform::Sha256 hash;
    juce::HeapBlock<char> buffer (chunkSize);
    juce::int64 total = 0;

    for (int count; (count = input.read (buffer.get(), chunkSize)) > 0;)
    {
        hash.update (buffer.get(), (size_t) count);
        total += count;
    }

    auto digest = platform::Sha256::toHex (hash.finish());

    if (total != job->totalBytes || digest != job->build.sha256)
    {
        file.deleteFile();
        queue.fail (id, "The download did not match what " + site::siteHost()
                            + " published, so it was deleted and not installed. Try again.");
        return false;
    }

    if (job->build.installerType != "pkg")
        return true;

    queue.apply (id, [] (DownloadJob& j) { j.statusText = "Checking the signature"; });
    auto check = checkInstallerSignature (file);

    if (check.verified)
        return true;

    auto confirmed = queue.isConfirmed (id);

    if (! job->build.signedKnown || job->build.isSigned || check.isSigned)
    {
        if (confirmed)
            return true;

        file.deleteFile();
        queue.fail (id, check.message + " It was deleted and not installed.");
        return false;
    }

    if (confirmed)
        return true;

    queue.advance (id, { State::Checking }, State::AwaitingConfirmation, unsignedInstallerText());
    return false;
}
} // namespace velm
