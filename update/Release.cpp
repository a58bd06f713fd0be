/*
 * Turns an answer into a Release and compares its version with the running one; failed,
 * unavailable or incomplete answers give nothing.
 */
#include "update/Release.h"

#include "site/SiteConstants.h"
#include "installs/Versions.h"
#include "model/ReadingRules.h"

namespace velm::updater
{
std::optional<Release> releaseFromAnswer (const ApiResult& answer)
{
    if (! answer.succeeded())
        return std::nullopt;

    const auto& json = answer.json;

    if (! readBool (json, "available", false))
        return std::nullopt;

    Release release;
    release.version = readString (json, "version");
    release.url = readString (json, "url");
    // Lower case makes digests that differ only in letter case compare equal.
    release.sha256 = readString (json, "sha256").toLowerCase();
    release.edSignature = readString (json, "ed_signature");
    release.length = readInt64 (json, "length", 0);
    release.notes = readStrings (json, "notes");
    release.critical = readBool (json, "critical", false);

    // A length left at its default of 0 is refused here, like an empty version or signature.
    if (release.version.isEmpty() || release.edSignature.isEmpty() || release.length <= 0)
        return std::nullopt;

    return release;
}

bool isNewerThanRunning (const Release& release)
{
    return compareVersions (release.version, identity::applicationVersion) > 0;
}
} // namespace velm::updater
