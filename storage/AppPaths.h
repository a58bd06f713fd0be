#pragma once

#include <juce_core/juce_core.h>

namespace velm
{
/** The per-user folder below which the program keeps everything, and its fixed children.
    Nothing is created here; the first writer of each child creates what it needs.
*/
struct AppPaths
{
    /** $XDG_DATA_HOME (or ~/.local/share) + "Orvonic/Orvo Velm". */
    static juce::File appDataFolder();

    static juce::File logsFolder();
    static juce::File settingsFile();
    static juce::File manifestFile();
    static juce::File marketingFile();
    static juce::File updatesFolder();
    static juce::File imagesFolder();
    static juce::File downloadsFolder();
    static juce::File secretsFolder();

    /** "Cache" then "Installers": the private folder that verified installers run from. */
    static juce::File verifiedInstallersFolder();
};
} // namespace velm
