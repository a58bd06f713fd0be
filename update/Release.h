#pragma once

#include "net/ApiClient.h"

#include <juce_core/juce_core.h>

#include <optional>

namespace velm::updater
{
/** The newest release of the program as the site's update endpoint describes it. */
struct Release
{
    /** Dotted version of the offered build. */
    juce::String version;

    /** Where the installer is downloaded from. */
    juce::String url;

    /** SHA-256 of the installer as lower-case hexadecimal; may be empty. */
    juce::String sha256;

    /** Base64 of the 64-byte Ed25519 signature over the installer's bytes. */
    juce::String edSignature;

    /** The installer's size in bytes. */
    juce::int64 length = 0;

    /** One line of release notes per element. */
    juce::StringArray notes;

    /** A critical release can only be installed, not put off. */
    bool critical = false;
};

/** The release in an answer of the update endpoint. None unless the answer is 2xx, its
    "available" is true, "version" and "ed_signature" are not empty and "length" is above 0.
*/
std::optional<Release> releaseFromAnswer (const ApiResult& answer);

/** True when the release's version is newer than the running program's. */
bool isNewerThanRunning (const Release& release);
} // namespace velm::updater
