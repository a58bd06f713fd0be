#pragma once

#include "tools/store/Store.h"

#include <juce_core/juce_core.h>

#include <string>
#include <vector>

namespace velm::store
{
/** A release of the client as the site's update endpoint describes it. */
struct UpdateRelease
{
    bool available = true;
    std::string version;
    bool critical = false;
    std::vector<std::string> notes;
    std::string url;
    std::string sha256;
    long long length = 0;

    /** Base64 of the Ed25519 signature over the installer's bytes. */
    std::string signature;
};

/** The store's Ed25519 update key: "update.key" (PEM) in its home. */
std::string updateKeyFile (const Store& store);

/** The public half of a key file as 44 Base64 characters; empty when it cannot be read. */
std::string publicKeyOf (const std::string& keyFile);

/** The Base64 Ed25519 signature of `bytes` with the private key in `keyFile`; empty when
    the key cannot be read.
*/
std::string signWithKeyFile (const std::string& keyFile, const std::string& bytes);

/** A release of `bytes` downloaded from `url`: its length, SHA-256 and the store's signature. */
UpdateRelease signedRelease (const Store& store, const std::string& version, const std::string& url,
                             const std::string& bytes);

/** Answers the update endpoint with `release`, replacing the earlier answer. */
void serveRelease (Store& store, const UpdateRelease& release);

/** Answers GET `path` (below the origin) with `bytes`, status 200. */
void serveFile (Store& store, const std::string& path, std::string bytes);

/** The demo update installer: a shell script that writes the arguments it was started with,
    one per line, to demoInstallerRecord() and exits.
*/
std::string demoUpdateInstaller();

/** Where the demo installer writes: "Orvonic/demo-update-arguments.txt" below
    $XDG_DATA_HOME, or below ~/.local/share when that is not set.
*/
juce::File demoInstallerRecord();

/** Where the demo installer is served, below the origin. */
inline constexpr const char* demoInstallerPath = "/orvo-velm/releases/Orvo-Velm-0.3.0-Linux.run";

/** The update endpoint with the demo release 0.3.0, signed by the store's update key, and
    its installer at `origin` + demoInstallerPath. False when the key cannot be made or read.
*/
bool addUpdateRoutes (Store& store, const std::string& origin);
} // namespace velm::store
