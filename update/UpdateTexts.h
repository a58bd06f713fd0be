#pragma once

#include "update/Release.h"

#include <juce_core/juce_core.h>

/** Every title, message and button the self-update shows. */
namespace velm::updater::texts
{
inline constexpr const char* okButton = "OK";
inline constexpr const char* installButton = "Install and restart";
inline constexpr const char* laterButton = "Later";

inline constexpr const char* upToDateTitle = "Orvo Velm is up to date";
inline constexpr const char* checkFailedTitle = "Check for updates";
inline constexpr const char* offerTitle = "Update Orvo Velm";
inline constexpr const char* installFailedTitle = "Orvo Velm could not update";

inline constexpr const char* unexpectedAddress =
    "The update came from an unexpected address, so it was not downloaded.";
inline constexpr const char* tooLarge = "The update is larger than expected, so it was not downloaded.";
inline constexpr const char* incomplete = "The download was incomplete. Try again later.";
inline constexpr const char* checksumMismatch =
    "The download did not match the published checksum, so it was not installed.";
inline constexpr const char* notSigned = "The update is not signed by Orvonic, so it was not installed.";
inline constexpr const char* notSaved = "The update could not be saved to disk.";

/** "You have version 0.2.5, the latest." */
juce::String upToDateMessage();

/** "Orvo Velm could not reach " + host + ". Try again later." */
juce::String checkFailedMessage();

/** "No connection to " + host + ". Try again later." */
juce::String noConnection();

/** The system's refusal to start the installer, with where to get the program instead. */
juce::String refusedToStart();

/** The offer: the new and the running version, one "• " line per note, and what happens next. */
juce::String offerMessage (const Release& release);
} // namespace velm::updater::texts
