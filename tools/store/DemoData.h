#pragma once

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace velm::store::demo
{
/** The demo store's catalogue as "/manifest" answers it: one product in every state the
    client knows (released, free to the public, free with an account, paid, owned,
    subscribed, pre-order, coming soon, beta), signed with the build's publisher id.

    `origin` prefixes the site's addresses. Builds are listed under "platforms" for the
    "linux" key only, when that is the platform asked for. A build's "size_bytes" and
    "sha256" describe the file of its "filename" in `installers` when that file exists.
*/
juce::var catalogue (const std::string& origin, const std::string& platform, bool includeComingSoon,
                     const juce::File& installers);

/** The beta products only testers are offered, as records of the catalogue's shape; they are
    in no catalogue answer.
*/
juce::var testerOnlyProducts (const std::string& origin, const std::string& platform, const juce::File& installers);

/** What the store knows of one demo product that has a build for this platform. */
struct DemoBuild
{
    std::string slug;
    std::string itemSlug;     ///< what "/download" is asked for
    std::string name;
    std::string version;      ///< the published version, after any publishVersion()
    std::string filename;     ///< the installer's name in the installers folder
    std::string pkgId;
    std::string bundlePath;   ///< "~/.vst3/<name>.vst3"
    std::string uninstaller;  ///< "~/.local/share/Orvonic/<name>/uninstall"
    bool requiresAccount = true;
    bool demoAccountMayDownload = true;
};

/** Every demo product with a build, in catalogue order, then the testers' own builds. */
std::vector<DemoBuild> builds();

/** Publishes another version of a product's build; the catalogue and "/download" follow it. */
void publishVersion (const std::string& slug, const std::string& version);

/** Adds `count` released products without a build ("velm-extra-1" and on) after the demo
    products, each with a picture of its own address, for trying the client with a large
    catalogue; 0 (the default) adds none.
*/
void setExtraProducts (int count);

/** The slug of extra product `number` (from 1). */
juce::String extraProductSlug (int number);

/** The answer of "/ping". */
juce::var ping();
} // namespace velm::store::demo
