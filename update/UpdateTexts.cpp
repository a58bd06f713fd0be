/*
 * Builds the update messages that need a version, host or system name at run time; the fixed ones
 * are constants in the header.
 */
#include "update/UpdateTexts.h"

#include "site/SiteConstants.h"
#include "platform/PlatformNames.h"

namespace velm::updater::texts
{
juce::String upToDateMessage()
{
    return juce::String ("You have version ") + identity::applicationVersion + ", the latest.";
}

juce::String checkFailedMessage()
{
    return couldNotReachSite() + " Try again later.";
}

juce::String noConnection()
{
    return noConnectionToSite() + " Try again later.";
}

juce::String refusedToStart()
{
    return juce::String (platform::names::systemName) +
           " would not start the installer. Download the latest Orvo Velm from " + site::siteHost() +
           "/orvo-velm/ instead.";
}

juce::String offerMessage (const Release& release)
{
    auto message = "Orvo Velm " + release.version + " is ready. You have " + identity::applicationVersion + ".\n\n";

    // The bullet is given as UTF-8 bytes through CharPointer_UTF8, because a juce::String made
    // from a plain char pointer expects ASCII.
    for (auto& note : release.notes)
        message << juce::String (juce::CharPointer_UTF8 ("\xe2\x80\xa2 ")) << note << "\n";

    // Each note ends its own line, so this newline leaves a blank one.
    return message + "\nOrvo Velm closes, installs the update and opens again.";
}
} // namespace velm::updater::texts
