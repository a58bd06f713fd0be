/*
 * Decides whether a fresh catalogue answer replaces the current one, and reads the stored answer
 * back at start-up. The raw answer is stored, not the parsed record, so both paths go through
 * parseManifest.
 */
#include "model/CatalogueCache.h"

#include "model/ReadingRules.h"
#include "net/JsonText.h"
#include "platform/AtomicFile.h"
#include "site/SiteConstants.h"

namespace velm::CatalogueCache
{
CatalogueDecision accept (Manifest current, const juce::var& answer, const juce::File& cacheFile)
{
    if (! isJsonObject (answer))
        return { CatalogueDecision::Outcome::ignored, std::move (current), {} };

    auto candidate = parseManifest (answer);

    // Comes before the write, so a refused answer leaves the last accepted file untouched. A
    // missing "team_id" reads as "" and is compared like any other text.
    if (candidate.teamId != site::publisherId())
        return { CatalogueDecision::Outcome::refused, std::move (current), refusalNotice };

    // The outcome of the write is not reported: a failed write keeps the previous file whole.
    cacheFile.getParentDirectory().createDirectory();
    platform::replaceFileAtomically (cacheFile, juce::JSON::toString (answer, true, 15));

    return { CatalogueDecision::Outcome::accepted, std::move (candidate), {} };
}

Manifest load (const juce::File& cacheFile)
{
    return parseManifest (readJsonFile (cacheFile));
}
} // namespace velm::CatalogueCache
