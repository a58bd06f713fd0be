#pragma once

#include <juce_core/juce_core.h>

namespace velm
{
/** How the program names itself everywhere: log, headers, sign-in, update check, settings. */
namespace identity
{
inline constexpr const char* applicationName = "Orvo Velm";
inline constexpr const char* applicationVersion = "0.2.5";
} // namespace identity

/** The store's addresses and the build's fixed values, derived once from the build settings.
    Safe to read from any thread.
*/
namespace site
{
const juce::String& siteOrigin();
const juce::String& apiBase();
const juce::String& authorizeUrl();
const juce::String& changelogUrl();
const juce::String& supportUrl();
const juce::String& shopUrl();

/** The host of siteOrigin in lower case, without port: the site's domain for mail links. */
const juce::String& siteHost();

const juce::String& clientId();
const juce::String& appIdentifier();
const juce::String& supportEmail();

/** The "team_id" a catalogue must carry to be accepted. */
const juce::String& publisherId();

/** The Base64 public key that signs self-update releases. */
const juce::String& updateKey();

/** A PEM file of one more trusted CA; empty for the system store only. */
const juce::String& extraCaFile();

/** The values a test points the program at. */
struct Overrides
{
    juce::String origin;
    juce::String extraCaFile;
    juce::String publisherId;
    juce::String updateKey;
};

/** Test-only: re-derives every constant from other values. Call it before any thread
    that reads the constants starts. The shipped program never calls it.
*/
void overrideForTesting (const Overrides& overrides);

/** Test-only: back to the build's values. */
void restoreBuildValues();
} // namespace site
} // namespace velm
