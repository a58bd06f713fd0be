#include "platform/FileManager.h"

#include "platform/Process.h"

#include <system_error>
#include <thread>

namespace velm::platform
{
namespace
{
// gdbus ends itself after its own time-out; this is only a margin on top of it.
constexpr int busExitMarginMs = 5000;

bool isKeptInUri (char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.'
           || c == '_' || c == '~' || c == '/';
}

bool fileManagerShows (const juce::File& item, int replyMs)
{
    auto seconds = juce::jmax (1, (replyMs + 999) / 1000);
    // The URI is escaped down to characters that need no quoting inside the GVariant text.
    auto uris = "['" + fileUri (item.getFullPathName()) + "']";

    SpawnedProcess::Options options;
    options.discardOutput = true;

    auto bus = SpawnedProcess::start ("gdbus",
                                      { "call", "--session", "--dest", "org.freedesktop.FileManager1",
                                        "--object-path", "/org/freedesktop/FileManager1", "--method",
                                        "org.freedesktop.FileManager1.ShowItems", "--timeout", juce::String (seconds),
                                        uris, "" },
                                      options);

    return bus != nullptr && bus->waitForExit (seconds * 1000 + busExitMarginMs) && bus->getExitCode() == 0;
}

bool openerTakesFolder (const juce::File& folder, int waitMs)
{
    auto opener = SpawnedProcess::start ("xdg-open", { folder.getFullPathName() }, {});

    if (opener == nullptr)
        return false;

    // One still busy after the wait is handing the folder over; only a failure counts.
    return ! opener->waitForExit (waitMs) || opener->getExitCode() == 0;
}
} // namespace

juce::String fileUri (const juce::String& absolutePath)
{
    static constexpr const char* hexDigits = "0123456789ABCDEF";
    juce::String uri ("file://");
    auto* bytes = absolutePath.toRawUTF8();

    for (size_t i = 0, size = absolutePath.getNumBytesAsUTF8(); i < size; ++i)
    {
        auto c = bytes[i];

        if (isKeptInUri (c))
        {
            uri += juce::String::charToString ((juce::juce_wchar) c);
            continue;
        }

        auto byte = (unsigned char) c;
        uri << "%" << juce::String::charToString (hexDigits[byte >> 4])
            << juce::String::charToString (hexDigits[byte & 15]);
    }

    return uri;
}

RevealResult showInFileManager (const juce::String& absolutePath, RevealWaits waits)
{
    if (! juce::File::isAbsolutePath (absolutePath))
        return RevealResult::NotShown;

    juce::File item (absolutePath);

    if (fileManagerShows (item, waits.fileManagerReplyMs))
        return RevealResult::ShownByFileManager;

    return openerTakesFolder (item.getParentDirectory(), waits.openerMs) ? RevealResult::ParentFolderOpened
                                                                         : RevealResult::NotShown;
}

void showInFileManagerInBackground (const juce::String& absolutePath)
{
    try
    {
        std::thread ([path = absolutePath] { showInFileManager (path); }).detach();
    }
    catch (const std::system_error&)
    {
        // No thread to be had: the reveal is skipped, as a failed start would be.
    }
}
} // namespace velm::platform
