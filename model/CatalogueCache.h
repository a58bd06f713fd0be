#pragma once

#include "model/Manifest.h"
#include "storage/AppPaths.h"

#include <juce_core/juce_core.h>

namespace velm
{
/** What the acceptance rule decided about one catalogue answer. */
struct CatalogueDecision
{
    enum class Outcome
    {
        /** The answer was not a JSON object: nothing changes, nothing is written. */
        ignored,
        /** The catalogue names another publisher: keep the current one, installs off. */
        refused,
        /** The catalogue replaces the current one and has been cached. */
        accepted
    };

    Outcome outcome = Outcome::ignored;

    /** What to publish: the new catalogue when accepted, otherwise the one passed in. */
    Manifest manifest;

    /** The sentence for the notice strip when refused; empty otherwise. */
    juce::String notice;
};

/** The last accepted catalogue, kept on disk as "manifest.json" so the library can be
    shown before (or without) the site's answer. Free functions of the message thread.
*/
namespace CatalogueCache
{
/** The sentence shown when a catalogue is refused. */
inline constexpr const char* refusalNotice = "The catalog did not come from Orvonic, so installs are turned off.";

/** The finishing step of a refresh for a catalogue answer with status 200-299. A JSON
    object whose "team_id" equals site::publisherId() exactly is accepted: it becomes the
    published catalogue and the answer is written to `cacheFile` as one line of JSON,
    replacing the file only once the new text is complete. Any other object is refused
    and nothing is written; anything else is ignored.

    `current` is moved back out when the answer does not replace it.
*/
CatalogueDecision accept (Manifest current, const juce::var& answer,
                          const juce::File& cacheFile = AppPaths::manifestFile());

/** The cached catalogue for start-up, without a publisher check: the file holds only
    catalogues that passed it, or the user's own edit. Empty when the file is missing,
    a folder, unreadable or not JSON.
*/
Manifest load (const juce::File& cacheFile = AppPaths::manifestFile());
} // namespace CatalogueCache
} // namespace velm
