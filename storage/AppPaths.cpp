/*
 * Derives each path from the one platform folder, so moving that folder moves them together.
 */
#include "storage/AppPaths.h"

#include "platform/Folders.h"

namespace velm
{
juce::File AppPaths::appDataFolder() { return platform::appDataFolder(); }
juce::File AppPaths::logsFolder() { return appDataFolder().getChildFile ("Logs"); }
juce::File AppPaths::settingsFile() { return appDataFolder().getChildFile ("settings.json"); }
juce::File AppPaths::manifestFile() { return appDataFolder().getChildFile ("manifest.json"); }
juce::File AppPaths::marketingFile() { return appDataFolder().getChildFile ("marketing.json"); }
// Updates, images and installers share the "Cache" parent, so deleting that folder removes all
// three, while "Downloads" lies beside it.
juce::File AppPaths::updatesFolder() { return appDataFolder().getChildFile ("Cache").getChildFile ("Updates"); }
juce::File AppPaths::imagesFolder() { return appDataFolder().getChildFile ("Cache").getChildFile ("images"); }
juce::File AppPaths::verifiedInstallersFolder()
{
    return appDataFolder().getChildFile ("Cache").getChildFile ("Installers");
}
juce::File AppPaths::downloadsFolder() { return appDataFolder().getChildFile ("Downloads"); }
// SecretStore asks platform::secretsFolder() for its folder, so a new name here alone does not
// move the secrets.
juce::File AppPaths::secretsFolder() { return appDataFolder().getChildFile ("secrets"); }
} // namespace velm
