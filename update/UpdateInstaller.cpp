#include "update/UpdateInstaller.h"

#include "site/SiteConstants.h"
#include "net/HttpStream.h"
#include "platform/AtomicFile.h"
#include "platform/Folders.h"
#include "platform/PlatformNames.h"
#include "platform/Process.h"
#include "platform/Sha256.h"
#include "update/UpdateTexts.h"

namespace velm::updater
{
namespace
{
constexpr int readChunkBytes = 256 * 1024;

DownloadOutcome failure (const juce::String& error)
{
    return { {}, error };
}

// Reads up to `limit` bytes; fewer when the body ends or breaks off first.
juce::MemoryBlock readAtMost (HttpStream& stream, juce::int64 limit)
{
    juce::MemoryBlock bytes ((size_t) limit);
    juce::int64 count = 0;

    while (count < limit)
    {
        auto wanted = (int) juce::jmin<juce::int64> (readChunkBytes, limit - count);
        auto got = stream.read (static_cast<char*> (bytes.getData()) + count, wanted);

        if (got <= 0)
            break;

        count += got;
    }

    bytes.setSize ((size_t) count);
    return bytes;
}

bool clearOldInstallers (const juce::File& folder)
{
    for (auto& old : folder.findChildFiles (juce::File::findFiles, false, platform::names::updateFilePattern))
        if (! platform::removeFileIfPresent (old))
            return false;

    return true;
}
} // namespace

juce::StringArray installerSwitches()
{
    return { "/SILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/CLOSEAPPLICATIONS" };
}

juce::String installerFileName (const juce::String& version)
{
    // The version comes from the site: keep it from naming a path outside the folder.
    return juce::File::createLegalFileName ("Orvo-Velm-" + version + platform::names::updateFileSuffix);
}

DownloadOutcome downloadInstaller (const Release& release, const UpdateKey& key, const juce::File& folder,
                                   DownloadOptions options)
{
    if (! release.url.startsWith (site::siteOrigin() + "/"))
        return failure (texts::unexpectedAddress);

    if (release.length > maxInstallerBytes)
        return failure (texts::tooLarge);

    HttpRequest request;
    request.url = release.url;
    request.timeoutMs = options.connectTimeoutMs;
    request.maxRedirects = options.maxRedirects;

    HttpStream stream (request);

    if (! stream.open() || stream.getStatusCode() != 200)
        return failure (texts::noConnection());

    // One byte more than announced shows a file that is longer than it should be.
    auto bytes = readAtMost (stream, release.length + 1);

    if ((juce::int64) bytes.getSize() != release.length)
        return failure (texts::incomplete);

    if (release.sha256.isNotEmpty() && platform::Sha256::toHex (platform::Sha256::of (bytes)) != release.sha256)
        return failure (texts::checksumMismatch);

    if (! isSignedBy (bytes, release.edSignature, key))
        return failure (texts::notSigned);

    auto installer = folder.getChildFile (installerFileName (release.version));

    // Saved into a folder only this user can change, so what starts later is what was checked.
    if (! platform::createPrivateFolder (folder) || ! clearOldInstallers (folder) ||
        ! platform::replaceFileAtomically (installer, bytes, 0700) || ! installer.setExecutePermission (true))
        return failure (texts::notSaved);

    return { installer, {} };
}

bool startInstaller (const juce::File& installer)
{
    platform::SpawnedProcess::Options options;
    options.ownProcessGroup = true;
    return platform::startDetached (installer.getFullPathName(), installerSwitches(), options);
}
} // namespace velm::updater
