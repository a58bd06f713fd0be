/*
 * Serves the demo installers over two routes that work as a pair. "POST /download" finds the
 * build, checks the caller's token and right to it where the build asks for an account, and
 * answers with a signed link, the size and a SHA-256. "GET /file" asks for no token: it checks the
 * link's signature and expiry, then streams the file. Both routes share one FileLinks, whose
 * random secret ties a link to the instance that signed it, and one installers folder, which is
 * filled before the routes are registered.
 */
#include "tools/store/DownloadRoutes.h"

#include "platform/Random.h"
#include "platform/Sha256.h"
#include "tools/store/DemoData.h"
#include "tools/store/DemoInstallers.h"
#include "tools/store/Replies.h"

#include <openssl/hmac.h>

#include <chrono>
#include <memory>
#include <thread>

namespace velm::store
{
namespace
{
juce::File installersFolder (const Store& store)
{
    return juce::File (juce::String (store.home())).getChildFile ("installers");
}

// Group size 0 keeps spaces out of the digits, so the result can go straight into a link.
std::string hex (const unsigned char* bytes, size_t size)
{
    return juce::String::toHexString (bytes, (int) size, 0).toStdString();
}

// The result points into `builds`, so the caller must keep that vector alive while it uses the
// build. Null when no slug matches.
const demo::DemoBuild* buildFor (const std::vector<demo::DemoBuild>& builds, const std::string& item)
{
    for (auto& build : builds)
        if (build.itemSlug == item)
            return &build;

    return nullptr;
}

std::string textOf (const juce::var& value)
{
    return juce::JSON::toString (value, true).toStdString();
}

// Hashes the file on disk for each request, in pieces of 1 MiB, so the size and SHA-256 describe
// what the folder holds now, even after writeDemoInstallers has replaced it.
void sendDownloadAnswer (httplib::Response& response, const FileLinks& links, const demo::DemoBuild& build,
                         const juce::File& file)
{
    platform::Sha256 hash;
    juce::FileInputStream input (file);
    juce::HeapBlock<char> buffer (1 << 20);

    for (int count; (count = input.read (buffer.get(), 1 << 20)) > 0;)
        hash.update (buffer.get(), (size_t) count);

    auto* answer = new juce::DynamicObject();
    answer->setProperty ("url", juce::String (links.linkFor (build.itemSlug)));
    answer->setProperty ("size_bytes", file.getSize());
    answer->setProperty ("sha256", platform::Sha256::toHex (hash.finish()));
    reply::json (response, 200, textOf (juce::var (answer)));
}
} // namespace

// The 32 random bytes become 64 hex digits, and that text, not the raw bytes, is the HMAC key.
// Links signed by another instance, such as one from before a restart, do not verify.
FileLinks::FileLinks (std::string siteOrigin, int lifetimeSeconds) : origin (std::move (siteOrigin)), lifetime (lifetimeSeconds)
{
    unsigned char key[32] {};
    platform::randomBytes (key, sizeof (key));
    secret = hex (key, sizeof (key));
}

// Signs item and expiry as one message, such as "reverb|1700000600", so changing either one in a
// link invalidates its signature.
std::string FileLinks::sign (const std::string& item, const std::string& expires) const
{
    auto message = item + "|" + expires;
    unsigned char digest[32] {};
    unsigned int length = sizeof (digest);
    HMAC (EVP_sha256(), secret.data(), (int) secret.size(), reinterpret_cast<const unsigned char*> (message.data()),
          message.size(), digest, &length);
    return hex (digest, length);
}

// The expiry is in whole seconds: at 1700000000999 ms with the default lifetime it is 1700000000 +
// 600 = 1700000600.
std::string FileLinks::linkFor (const std::string& itemSlug) const
{
    auto expires = std::to_string (juce::Time::currentTimeMillis() / 1000 + lifetime);
    return origin + apiBasePath + "/file?item=" + itemSlug + "&expires=" + expires + "&sig=" + sign (itemSlug, expires);
}

// Signs the request's own item and expiry text again and compares the result with its "sig". It
// says nothing about the time, so callers need hasExpired as well.
bool FileLinks::isAuthentic (const httplib::Request& request) const
{
    auto item = request.get_param_value ("item");
    auto expires = request.get_param_value ("expires");
    return ! item.empty() && ! expires.empty() && sign (item, expires) == request.get_param_value ("sig");
}

// Trusts the expiry as given, so ask isAuthentic first. A link that expires at 1700000600 still
// works during that second and is refused from 1700000601.
bool FileLinks::hasExpired (const httplib::Request& request)
{
    return juce::String (request.get_param_value ("expires")).getLargeIntValue() < juce::Time::currentTimeMillis() / 1000;
}

bool writeDemoInstallers (const Store& store)
{
    auto folder = installersFolder (store);
    folder.createDirectory();
    auto ok = true;

    // The call stands before `&& ok`, so one failed installer does not keep the later ones from
    // being written.
    for (auto& build : demo::builds())
        ok = writeDemoInstaller (folder.getChildFile (build.filename),
                                 { build.name, build.version, build.pkgId, build.bundlePath, build.uninstaller })
             && ok;

    return ok;
}

void sendFile (const httplib::Request& request, httplib::Response& response, const juce::File& file,
               std::shared_ptr<const TransferRate> rate)
{
    auto size = file.getSize();
    juce::int64 offset = 0;
    auto range = request.get_header_value ("Range");

    // "bytes=1000-" gives 1000. Without such a header the offset stays 0 and the whole file goes
    // out with 200.
    if (range.rfind ("bytes=", 0) == 0)
        offset = juce::String (range.substr (6)).upToFirstOccurrenceOf ("-", false, false).getLargeIntValue();

    if (offset < 0 || offset > size)
    {
        response.status = 416;
        return;
    }

    // For a file of 5000 bytes and an offset of 1000 the header reads "bytes 1000-4999/5000"; the
    // last position is inclusive, hence the minus one.
    if (offset > 0)
    {
        response.status = 206;
        response.set_header ("Content-Range", "bytes " + std::to_string (offset) + "-" + std::to_string (size - 1) + "/"
                                                  + std::to_string (size));
    }
    else
    {
        response.status = 200;
    }

    // Chunked, so the server library leaves the range to us; read in pieces, never the whole file.
    auto stream = std::make_shared<juce::FileInputStream> (file);
    stream->setPosition (offset);
    // The provider runs after this function has returned, so it shares ownership of the stream and
    // the rate. The stream keeps its own position between calls, which is why the offset argument
    // is ignored.
    response.set_chunked_content_provider ("application/octet-stream", [stream, rate] (size_t, httplib::DataSink& sink) {
        char buffer[65536];
        auto bytesPerSecond = rate != nullptr ? rate->get() : 0;
        // A slowed file goes in tenths of a second's worth, so a change of rate acts soon.
        auto wanted = bytesPerSecond > 0 ? juce::jlimit (1LL, (long long) sizeof (buffer), bytesPerSecond / 10)
                                         : (long long) sizeof (buffer);
        auto count = stream->read (buffer, (int) wanted);

        if (count > 0 && bytesPerSecond > 0)
            std::this_thread::sleep_for (std::chrono::milliseconds (count * 1000LL / bytesPerSecond));

        if (count > 0)
            return sink.write (buffer, (size_t) count);

        sink.done();
        return true;
    });
}

void addDownloadRoutes (Store& store, const std::string& origin, AccessCheck checkAccess,
                        std::shared_ptr<const TransferRate> rate)
{
    auto links = std::make_shared<FileLinks> (origin);
    auto folder = installersFolder (store);
    writeDemoInstallers (store);

    store.apiRoute ("POST", "/download", [links, folder, checkAccess] (const httplib::Request& request, httplib::Response& response) {
        auto body = juce::JSON::parse (juce::String (request.body));
        auto item = body.getProperty ("item", {}).toString().toStdString();
        // The list is fetched for each request and held in a local, because `build` points into
        // it.
        auto builds = demo::builds();
        auto* build = buildFor (builds, item);

        if (build == nullptr)
            return reply::error (response, 404, "orvo_velm_unknown_item", "This product has no installer for Linux.");

        // The token is checked before the right to the product, so a caller without a valid one
        // never learns whether the account may download it.
        if (build->requiresAccount)
        {
            if (auto check = checkAccess (request); check != TokenCheck::valid)
                return refuseAccessToken (response, check);

            if (! build->demoAccountMayDownload)
                return reply::error (response, 403, "orvo_velm_not_entitled", "This account cannot download this plugin.");
        }

        auto file = folder.getChildFile (build->filename);

        if (! file.existsAsFile())
            return reply::error (response, 409, "orvo_velm_not_ready", "This installer is being updated.");

        sendDownloadAnswer (response, *links, *build, file);
    });

    store.apiRoute ("GET", "/file", [links, folder, rate] (const httplib::Request& request, httplib::Response& response) {
        // The signature comes first, so a link with an altered expiry is reported as not valid
        // rather than as expired.
        if (! links->isAuthentic (request))
            return reply::error (response, 403, "orvo_velm_bad_link", "This download link is not valid.");

        if (FileLinks::hasExpired (request))
            return reply::error (response, 403, "orvo_velm_url_expired", "This download link has expired.");

        auto builds = demo::builds();
        auto* build = buildFor (builds, request.get_param_value ("item"));

        if (build == nullptr || ! folder.getChildFile (build->filename).existsAsFile())
            return reply::error (response, 404, "orvo_velm_unknown_item", "No such installer.");

        sendFile (request, response, folder.getChildFile (build->filename), rate);
    });
}
} // namespace velm::store
