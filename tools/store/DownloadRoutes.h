#pragma once

#include "tools/store/AuthRoutes.h"
#include "tools/store/Store.h"

#include <atomic>
#include <functional>
#include <memory>

namespace velm::store
{
/** What a route makes of a request's access token; the store's own check by default. */
using AccessCheck = std::function<TokenCheck (const httplib::Request&)>;

/** How fast the store sends installer files, changeable while a file is on its way: a test
    that needs a download to be running for a while slows it, then lets it finish.
*/
class TransferRate final
{
public:
    /** Bytes per second; 0 or less sends at full speed. */
    void set (long long bytesPerSecond) { rate = bytesPerSecond; }
    long long get() const { return rate; }

private:
    std::atomic<long long> rate { 0 };
};

/** Signed, expiring links to the demo installers. A link is
    `origin` + API base + "/file?item=<item>&expires=<unix seconds>&sig=<hex HMAC-SHA256>".
*/
class FileLinks final
{
public:
    explicit FileLinks (std::string origin, int lifetimeSeconds = 600);

    std::string linkFor (const std::string& itemSlug) const;

    /** True when the item, expiry and signature of the request belong together. */
    bool isAuthentic (const httplib::Request& request) const;

    /** True when the request's expiry has passed. */
    static bool hasExpired (const httplib::Request& request);

private:
    std::string sign (const std::string& item, const std::string& expires) const;

    std::string origin;
    int lifetime;
    std::string secret;
};

/** Writes the demo installers into the store's "installers" folder (one per demo build),
    replacing what is there. Call it again after demo::publishVersion.
*/
bool writeDemoInstallers (const Store& store);

/** "POST /download" and "GET /file" for the demo builds: a public free product needs no
    token; the others need a valid one and the demo account's right to the product.
    Files are sent with Range support (206 from an offset).
*/
void addDownloadRoutes (Store& store, const std::string& origin, AccessCheck checkAccess = checkAccessToken,
                        std::shared_ptr<const TransferRate> rate = {});

/** Serves `file` for a request, honouring "Range: bytes=N-" with 206, at `rate` when given. */
void sendFile (const httplib::Request& request, httplib::Response& response, const juce::File& file,
               std::shared_ptr<const TransferRate> rate = {});
} // namespace velm::store
