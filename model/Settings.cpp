/*
 * Keeps the user's preferences in memory and turns them into JSON text and back. The constructor
 * fills the values from the file; after that the getters and setters touch only the copy in
 * memory, each under the one lock. A setter alone changes nothing on disk: save() must follow it
 * for a change to outlast the run.
 */
#include "model/Settings.h"

#include "model/ReadingRules.h"
#include "net/JsonText.h"
#include "platform/AtomicFile.h"

namespace velm
{
// settingsFile is declared before values in the class, so it is already set when the file is read
// through it. The parameter has been moved from by then.
Settings::Settings (juce::File fileToUse)
    : settingsFile (std::move (fileToUse)), values (parse (readJsonFile (settingsFile)))
{
}

Settings::Values Settings::snapshot() const
{
    std::scoped_lock guard (lock);
    return values;
}

bool Settings::keepInstallers() const
{
    std::scoped_lock guard (lock);
    return values.keepInstallers;
}

bool Settings::betaUpdates() const
{
    std::scoped_lock guard (lock);
    return values.betaUpdates;
}

juce::String Settings::downloadDir() const
{
    std::scoped_lock guard (lock);
    return values.downloadDir;
}

void Settings::setKeepInstallers (bool keep)
{
    std::scoped_lock guard (lock);
    values.keepInstallers = keep;
}

void Settings::setBetaUpdates (bool offer)
{
    std::scoped_lock guard (lock);
    values.betaUpdates = offer;
}

void Settings::setDownloadDir (const juce::String& folder)
{
    std::scoped_lock guard (lock);
    values.downloadDir = folder;
}

bool Settings::save() const
{
    // snapshot() takes and releases the lock itself. Holding the lock here would deadlock, as
    // std::mutex is not recursive, and the slow disk work would block readers.
    const auto text = toText (snapshot());
    settingsFile.getParentDirectory().createDirectory();
    return platform::replaceFileAtomically (settingsFile, text);
}

Settings::Values Settings::parse (const juce::var& document)
{
    return { readBool (document, "keep_installers", false), readBool (document, "beta_updates", false),
             readString (document, "download_dir") };
}

juce::String Settings::toText (const Values& settings)
{
    auto* object = new juce::DynamicObject();
    // The var takes shared ownership of the new object, which frees it on return.
    juce::var document (object);
    object->setProperty ("keep_installers", settings.keepInstallers);
    object->setProperty ("beta_updates", settings.betaUpdates);
    object->setProperty ("download_dir", settings.downloadDir);

    // Existing CR LF pairs are folded to LF first; otherwise the second replacement would turn
    // them into CR CR LF.
    return juce::JSON::toString (document, false, 15).replace ("\r\n", "\n").replace ("\n", "\r\n");
}
} // namespace velm
