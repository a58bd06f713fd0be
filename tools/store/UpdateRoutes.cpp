/*
 * Builds the signed description of an update and registers the GET handlers that answer with it
 * and with the installer itself. addUpdateRoutes drives the sequence: the key files must exist
 * before signedRelease can sign, and the notes must be filled in before serveRelease turns the
 * release into text. The hash, the signature and the download all come from one string of
 * installer bytes and have to stay in step. Key and signing failures travel upwards as empty
 * strings, not as exceptions.
 */
#include "tools/store/UpdateRoutes.h"

#include "platform/PlatformNames.h"
#include "platform/Sha256.h"
#include "tools/store/KeyFiles.h"
#include "tools/store/Replies.h"

#include <openssl/evp.h>
#include <openssl/pem.h>

#include <memory>

namespace velm::store
{
namespace
{
// With this deleter a unique_ptr frees the OpenSSL key on each early return below, so no path
// needs its own cleanup call.
struct KeyDeleter
{
    void operator() (EVP_PKEY* key) const { EVP_PKEY_free (key); }
};

struct ContextDeleter
{
    void operator() (EVP_MD_CTX* context) const { EVP_MD_CTX_free (context); }
};

using Key = std::unique_ptr<EVP_PKEY, KeyDeleter>;

// A file that cannot be opened, PEM that does not parse and a key of another type all give a null
// Key, so callers test for one condition only.
Key readPrivateKey (const std::string& keyFile)
{
    auto* file = BIO_new_file (keyFile.c_str(), "r");

    if (file == nullptr)
        return {};

    Key key (PEM_read_bio_PrivateKey (file, nullptr, nullptr, nullptr));
    // The parsed key does not depend on the BIO, which is released here before any return that
    // follows.
    BIO_free (file);

    // The fixed buffers further down rely on this check: a raw Ed25519 public key has 32 bytes and
    // a signature has 64.
    if (key != nullptr && EVP_PKEY_get_id (key.get()) != EVP_PKEY_ED25519)
        return {};

    return key;
}

std::string base64 (const void* data, size_t size)
{
    return juce::Base64::toBase64 (data, size).toStdString();
}

// The property names are what the endpoint puts on the wire, so renaming one changes the answer
// for whoever reads it.
juce::var releaseJson (const UpdateRelease& release)
{
    juce::Array<juce::var> notes;

    for (auto& note : release.notes)
        notes.add (juce::String (note));

    auto* object = new juce::DynamicObject();
    object->setProperty ("available", release.available);
    object->setProperty ("version", juce::String (release.version));
    object->setProperty ("critical", release.critical);
    object->setProperty ("notes", notes);
    object->setProperty ("url", juce::String (release.url));
    object->setProperty ("sha256", juce::String (release.sha256));
    object->setProperty ("length", (juce::int64) release.length);
    object->setProperty ("ed_signature", juce::String (release.signature));
    // The var takes a counted reference to the raw object, which is what frees it later.
    return juce::var (object);
}

// The record goes to a temporary name first, so that whoever reads it sees it whole.
constexpr const char* demoInstallerScript = R"(#!/bin/sh
# Demo update installer of the local Orvo Velm store. A real one closes the program,
# installs the new version and starts it; this one writes down how it was started.
set -eu
folder="${XDG_DATA_HOME:-$HOME/.local/share}/Orvonic"
record="$folder/demo-update-arguments.txt"
mkdir -p "$folder"
printf '%s\n' "$@" > "$record.tmp"
mv -f "$record.tmp" "$record"
)";
} // namespace

std::string updateKeyFile (const Store& store)
{
    return store.home() + "/update.key";
}

std::string publicKeyOf (const std::string& keyFile)
{
    auto key = readPrivateKey (keyFile);
    unsigned char raw[32];
    // Goes in as the buffer's capacity and comes back as the number of bytes written, hence the
    // second comparison below. The 32 bytes become 44 characters: ten groups of three give 40, and
    // the two bytes left give 4 more, ending in one "=".
    size_t size = sizeof (raw);

    if (key == nullptr || EVP_PKEY_get_raw_public_key (key.get(), raw, &size) != 1 || size != sizeof (raw))
        return {};

    return base64 (raw, size);
}

std::string signWithKeyFile (const std::string& keyFile, const std::string& bytes)
{
    auto key = readPrivateKey (keyFile);
    std::unique_ptr<EVP_MD_CTX, ContextDeleter> context (EVP_MD_CTX_new());
    unsigned char signature[64];
    size_t size = sizeof (signature);

    // The null checks come first because the calls after them use both pointers. No digest is
    // named, since Ed25519 does its own hashing, and the message goes through the one-shot call
    // because OpenSSL offers no piecewise signing for this key type. A full signature of 64 bytes
    // becomes 88 Base64 characters.
    if (key == nullptr || context == nullptr ||
        EVP_DigestSignInit (context.get(), nullptr, nullptr, nullptr, key.get()) != 1 ||
        EVP_DigestSign (context.get(), signature, &size, reinterpret_cast<const unsigned char*> (bytes.data()),
                        bytes.size()) != 1 ||
        size != sizeof (signature))
        return {};

    return base64 (signature, size);
}

// When signing fails the other fields are still filled in and only the signature is empty, so a
// caller has to check that before publishing the release.
UpdateRelease signedRelease (const Store& store, const std::string& version, const std::string& url,
                             const std::string& bytes)
{
    UpdateRelease release;
    release.version = version;
    release.url = url;
    release.length = (long long) bytes.size();
    release.sha256 = platform::Sha256::toHex (platform::Sha256::of (bytes.data(), bytes.size())).toStdString();
    release.signature = signWithKeyFile (updateKeyFile (store), bytes);
    return release;
}

void serveRelease (Store& store, const UpdateRelease& release)
{
    // The text is made once and copied into the handler, so later changes to the release do not
    // reach the answer until serveRelease is called again.
    auto text = juce::JSON::toString (releaseJson (release), true).toStdString();

    store.apiRoute ("GET", platform::names::updateEndpoint,
                    [text] (const httplib::Request&, httplib::Response& response)
                    { reply::json (response, 200, text); });
}

void serveFile (Store& store, const std::string& path, std::string bytes)
{
    store.route ("GET", path,
                 [bytes = std::move (bytes)] (const httplib::Request&, httplib::Response& response)
                 {
                     response.status = 200;
                     response.set_content (bytes, "application/octet-stream");
                 });
}

std::string demoUpdateInstaller()
{
    return demoInstallerScript;
}

// Follows the same rule as the script's `${XDG_DATA_HOME:-...}`, where an empty variable counts as
// unset. The folder and file name are written out in both places and must be changed together.
juce::File demoInstallerRecord()
{
    auto dataHome = juce::SystemStats::getEnvironmentVariable ("XDG_DATA_HOME", {});
    auto base = dataHome.isNotEmpty()
                    ? juce::File (dataHome)
                    : juce::File::getSpecialLocation (juce::File::userHomeDirectory).getChildFile (".local/share");
    return base.getChildFile ("Orvonic/demo-update-arguments.txt");
}

bool addUpdateRoutes (Store& store, const std::string& origin)
{
    if (! ensureKeys (store.home()))
        return false;

    auto installer = demoUpdateInstaller();
    auto release = signedRelease (store, "0.3.0", origin + demoInstallerPath, installer);
    release.notes = { "Signed self-update for Linux", "Faster scans of installed plugins" };

    // Checked before either route is registered, so a key that cannot be read leaves no unsigned
    // release being served.
    if (release.signature.empty())
        return false;

    serveRelease (store, release);
    // The installer is moved away here, which is why this comes after signedRelease has read it.
    serveFile (store, demoInstallerPath, std::move (installer));
    return true;
}
} // namespace velm::store
