/*
 * Keeps the build's site settings and the addresses derived from them in one static Constants
 * object, which the accessors return by reference. derive computes what depends on the origin,
 * both at construction and when values are overridden. An override changes the text behind
 * references already handed out, and no lock guards it, so it must not run while another thread
 * reads.
 */
#include "site/SiteConstants.h"

#include <velm/BuildSettings.h>

namespace velm::site
{
namespace
{
struct Constants
{
    juce::String origin, api, authorize, changelog, support, shop, host;
    // derive leaves the client, identifier and email as they are, so overrides do not reach them.
    juce::String client { "orvo-velm" };
    juce::String identifier { build::appIdentifier };
    juce::String email { build::supportEmail };
    juce::String publisher, key, caFile;

    Constants() { derive (build::siteOrigin, build::extraCaFile, build::publisherId, build::updateKey); }

    void derive (const juce::String& newOrigin, const juce::String& newCaFile, const juce::String& newPublisher,
                 const juce::String& newKey)
    {
        // Without this trim the joined addresses would hold "//", since each path starts with its
        // own slash.
        origin = newOrigin.trimCharactersAtEnd ("/");
        api = origin + "/wp-json/orvo/v1/velm";
        authorize = origin + "/orvo-velm/authorize/";
        changelog = origin + "/changelog/";
        support = origin + "/support/";
        shop = origin + "/shop/";

        auto afterScheme = origin.fromFirstOccurrenceOf ("://", false, false);
        host = afterScheme.upToFirstOccurrenceOf ("/", false, false)
                   .upToFirstOccurrenceOf (":", false, false)
                   .toLowerCase();

        caFile = newCaFile;
        publisher = newPublisher;
        key = newKey;
    }
};

Constants& constants()
{
    // Built on the first call, so the accessors also work during the static initialisation of
    // other units.
    static Constants values;
    return values;
}
} // namespace

const juce::String& siteOrigin() { return constants().origin; }
const juce::String& apiBase() { return constants().api; }
const juce::String& authorizeUrl() { return constants().authorize; }
const juce::String& changelogUrl() { return constants().changelog; }
const juce::String& supportUrl() { return constants().support; }
const juce::String& shopUrl() { return constants().shop; }
const juce::String& siteHost() { return constants().host; }
const juce::String& clientId() { return constants().client; }
const juce::String& appIdentifier() { return constants().identifier; }
const juce::String& supportEmail() { return constants().email; }
const juce::String& publisherId() { return constants().publisher; }
const juce::String& updateKey() { return constants().key; }
const juce::String& extraCaFile() { return constants().caFile; }

void overrideForTesting (const Overrides& overrides)
{
    auto& values = constants();
    // An empty field means the build value, not an empty setting, and values from an earlier
    // override do not carry over.
    values.derive (overrides.origin.isNotEmpty() ? overrides.origin : juce::String (build::siteOrigin),
                   overrides.extraCaFile.isNotEmpty() ? overrides.extraCaFile : juce::String (build::extraCaFile),
                   overrides.publisherId.isNotEmpty() ? overrides.publisherId : juce::String (build::publisherId),
                   overrides.updateKey.isNotEmpty() ? overrides.updateKey : juce::String (build::updateKey));
}

void restoreBuildValues()
{
    overrideForTesting ({});
}
} // namespace velm::site
