#pragma once

#include <httplib.h>
#include <juce_core/juce_core.h>

#include <atomic>
#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

namespace velm::store
{
/** Where the site's REST interface lives below its origin. */
inline constexpr const char* apiBasePath = "/wp-json/orvo/v1/velm";

/** One request as the store received it. */
struct LoggedRequest
{
    std::string method;
    std::string path;   ///< decoded, without the query
    std::string query;  ///< the raw text after "?", empty when there was none
    httplib::Headers headers;
    std::string body;
};

using Handler = std::function<void (const httplib::Request&, httplib::Response&)>;

/** A stand-in for the store's web site over real TLS, bound to 127.0.0.1 only. Routes are
    set per method and exact path and can be replaced while it runs; every request is
    logged. A request without a route gets the site's 404 error answer.
*/
struct StoreOptions
{
    /** The folder of the key files; empty: the build's store folder. */
    std::string home;

    /** 0 picks a free port. */
    int port = 0;
};

class Store final
{
public:
    explicit Store (StoreOptions options = {});
    ~Store();

    /** Makes the key files when missing, binds the port and serves on its own threads.
        False when the keys cannot be made or the port cannot be bound.
    */
    bool start();

    /** Releases stalled answers, stops serving and waits for the server's threads. */
    void stop();

    int port() const { return boundPort; }

    /** "https://127.0.0.1:" + port. */
    std::string origin() const;

    const std::string& home() const { return homeFolder; }

    /** The CA that signed the store's certificate. */
    std::string caFile() const;

    /** Answers `method` requests for `path` (below the origin, without query) with `handler`,
        replacing an earlier handler of the same route.
    */
    void route (const std::string& method, const std::string& path, Handler handler);

    /** route() for a path below the API base, e.g. "/ping". */
    void apiRoute (const std::string& method, const std::string& apiPath, Handler handler);

    /** Answers every request with `handler`, whatever its route, until cleared with an empty one. */
    void answerEverything (Handler handler);

    /** Every request received so far, in the order they arrived. */
    std::vector<LoggedRequest> requests() const;

    /** How many requests for `path` (below the origin) were received. */
    size_t countRequests (const std::string& path) const;

    void clearLog();

    /** Also tells `observer` of every request as it arrives, before it is answered, in the
        log's order: it runs on the server's threads under the log's lock, so it must not call
        the store. An empty function stops it.
    */
    void observeRequests (std::function<void (const LoggedRequest&)> observer);

    /** Sends the head and the first `bytes` of `body`, then keeps the connection open without
        sending more until releaseStalled() or stop(); then closes it. After a release, later
        stalls close at once.
    */
    void stallAfter (httplib::Response& response, int status, std::string body, size_t bytes);

    void releaseStalled();

private:
    void dispatch (const httplib::Request& request, httplib::Response& response);

    std::string homeFolder;
    int requestedPort = 0;
    int boundPort = 0;
    std::unique_ptr<httplib::SSLServer> server;
    std::thread serving;
    std::atomic<bool> servingEnded { false };

    mutable std::mutex lock;
    std::map<std::pair<std::string, std::string>, Handler> routes;
    Handler everything;
    std::vector<LoggedRequest> log;
    std::function<void (const LoggedRequest&)> requestObserver;

    std::mutex stallLock;
    std::condition_variable stallReleased;
    bool stallsReleased = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Store)
};
} // namespace velm::store
