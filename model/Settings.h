#pragma once

#include "storage/AppPaths.h"

#include <juce_core/juce_core.h>

#include <mutex>

namespace velm
{
/** The user's preferences, kept in "settings.json". Read once when built; written whole by
    save(). No file appears until the first save().

    Changed on the message thread (the settings page) and read by the download worker:
    every accessor takes the same lock, so a reader always sees a whole value, the old one
    or the new one. The worker takes snapshot() once at the start of each step.
*/
class Settings final
{
public:
    /** The three values, as one copy. */
    struct Values
    {
        /** Leave each installer in the download folder after it installed the plug-in. */
        bool keepInstallers = false;
        /** Offer versions of the client that are not yet released to everyone. */
        bool betaUpdates = false;
        /** Folder for downloaded installers; "" for the data folder's "Downloads". Used
            only when it is an absolute path; kept as written either way.
        */
        juce::String downloadDir;

        bool operator== (const Values&) const = default;
    };

    /** Applies the defaults, then reads `fileToUse`. A missing, unreadable or malformed
        file gives the defaults; members of the wrong type keep theirs.
    */
    explicit Settings (juce::File fileToUse = AppPaths::settingsFile());

    const juce::File& file() const { return settingsFile; }

    Values snapshot() const;

    bool keepInstallers() const;
    bool betaUpdates() const;
    juce::String downloadDir() const;

    void setKeepInstallers (bool keep);
    void setBetaUpdates (bool offer);
    void setDownloadDir (const juce::String& folder);

    /** Writes all three keys, creating the folder first. The file is replaced only by
        complete new text, so a failed write leaves the previous file whole. False when the
        write failed; callers need not report it.
    */
    bool save() const;

    /** The values that a parsed settings document holds (readBool / readString rules);
        defaults for anything that is not a JSON object.
    */
    static Values parse (const juce::var& document);

    /** The file's text: one object with "keep_installers", "beta_updates" and
        "download_dir" in this order, multi-line, CR LF line endings.
    */
    static juce::String toText (const Values& values);

private:
    const juce::File settingsFile;
    mutable std::mutex lock;
    Values values;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Settings)
};
} // namespace velm
