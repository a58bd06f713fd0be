#pragma once

/** The names by which this edition of the program refers to its operating system,
    in data sent to the store and in texts shown to the user. A Windows edition
    changes this header alone.
*/
namespace velm::platform::names
{
/** The platform key in "platform=" parameters, "platforms" members and "/download" bodies. */
inline constexpr const char* platformKey = "linux";

/** The operating system as written in the User-Agent, inside round brackets. */
inline constexpr const char* userAgentSystem = "Linux";

/** The operating system as named in sentences shown to the user. */
inline constexpr const char* systemName = "Linux";

/** The endpoint below the API base that describes the newest release of the client. */
inline constexpr const char* updateEndpoint = "/linux-update";

/** Appended to "Orvo-Velm-" + version for the downloaded update installer. */
inline constexpr const char* updateFileSuffix = "-Linux.run";

/** Old update installers matching this are cleared from the updates folder. */
inline constexpr const char* updateFilePattern = "*.run";

/** The platform facts of a product's build for this system, as the product panel's
    footer opens them.
*/
inline constexpr const char* buildPlatform = "Linux, 64-bit (x86_64)";

/** The character between folders in the plug-in paths that the catalogue gives. */
inline constexpr char pathSeparator = '/';

/** How the secret store describes itself in the start-up log ("Keychain: ..."), when it
    keeps the secrets in files of its own.
*/
inline constexpr const char* secretStoreDescription = "AES-256-GCM files";

/** The same, when the secrets live in the desktop's keyring. */
inline constexpr const char* keyringStoreDescription = "desktop keyring (Secret Service)";
} // namespace velm::platform::names
