/*
 * Runs an HTTPS server on the loopback address and answers from a table of handlers that can
 * change while it serves. start prepares the keys, binds the port and launches the serving thread;
 * httplib then passes requests to dispatch, which logs them, picks a handler under `lock` and runs
 * it outside. Stalled answers wait on a lock and condition of their own, so they do not block
 * routing or the log. stop must free those waits before it can shut the server down.
 */
#include "tools/store/Store.h"

#include "tools/store/KeyFiles.h"
#include "tools/store/Replies.h"

#include <juce_core/juce_core.h>
#include <velm/BuildSettings.h>

namespace velm::store
{
namespace
{
std::string absoluteFolder (const std::string& folder)
{
    auto chosen = folder.empty() ? std::string (build::storeHome) : folder;
    // getChildFile resolves a relative folder against the working directory and takes an absolute
    // one as it is. Doing this at construction keeps the folder fixed if the working directory
    // changes later.
    return juce::File::getCurrentWorkingDirectory().getChildFile (juce::String (chosen)).getFullPathName().toStdString();
}

std::string queryOf (const std::string& target)
{
    // Splits at the first "?" only: "/a?b=1?c" gives "b=1?c", while "/a?" and "/a" both give an
    // empty text.
    auto mark = target.find ('?');
    return mark == std::string::npos ? std::string() : target.substr (mark + 1);
}
} // namespace

Store::Store (StoreOptions options) : homeFolder (absoluteFolder (options.home)), requestedPort (options.port) {}

Store::~Store()
{
    stop();
}

bool Store::start()
{
    if (server != nullptr)
        return true;

    // Must precede the server's construction, which loads the certificate and key from these
    // files.
    if (! ensureKeys (homeFolder))
        return false;

    auto certificate = homeFolder + "/server.pem";
    auto key = homeFolder + "/server.key";
    server = std::make_unique<httplib::SSLServer> (certificate.c_str(), key.c_str());

    if (! server->is_valid())
    {
        server.reset();
        return false;
    }

    // httplib writes the head and the body separately; without this, Nagle's algorithm and
    // delayed acknowledgements hold every answer back by about 40 ms.
    server->set_tcp_nodelay (true);

    auto handle = [this] (const httplib::Request& request, httplib::Response& response) {
        dispatch (request, response);
    };

    // One catch-all pattern per method leaves the real routing to dispatch, so routes can be
    // replaced without touching httplib's tables. HEAD needs no line because httplib sends it
    // through the Get handlers.
    server->Get (".*", handle);
    server->Post (".*", handle);
    server->Put (".*", handle);
    server->Patch (".*", handle);
    server->Delete (".*", handle);
    server->Options (".*", handle);

    // Binding happens before the thread starts, so a port failure can be returned from here and
    // origin() is right once start succeeds. Both kinds of failure end up as a value of 0 or less.
    boundPort = requestedPort == 0 ? server->bind_to_any_port ("127.0.0.1")
                                   : (server->bind_to_port ("127.0.0.1", requestedPort) ? requestedPort : -1);

    if (boundPort <= 0)
    {
        server.reset();
        boundPort = 0;
        return false;
    }

    {
        std::lock_guard<std::mutex> guard (stallLock);
        // An earlier stop() left this true; without the reset, stalls after a restart would close
        // at once.
        stallsReleased = false;
    }

    // httplib's stop() is lost when it comes before the serving loop runs, so wait for it.
    servingEnded = false;
    serving = std::thread ([this] {
        server->listen_after_bind();
        servingEnded = true;
    });

    // Waits for either outcome: the loop is running, or it returned early. Testing is_running()
    // alone would spin forever if listening failed.
    while (! server->is_running() && ! servingEnded)
        std::this_thread::yield();

    if (servingEnded)
    {
        // The thread must be joined before `server` is destroyed, since it uses that object, and
        // before a later start assigns a new thread to `serving`.
        serving.join();
        server.reset();
        boundPort = 0;
        return false;
    }

    return true;
}

void Store::stop()
{
    if (server == nullptr)
        return;

    // Comes first because a stalled answer occupies a server thread, and the join below would wait
    // for it without end.
    releaseStalled();
    server->stop();

    if (serving.joinable())
        serving.join();

    server.reset();
    boundPort = 0;
}

std::string Store::origin() const
{
    return "https://127.0.0.1:" + std::to_string (boundPort);
}

std::string Store::caFile() const
{
    return homeFolder + "/ca.pem";
}

void Store::route (const std::string& method, const std::string& path, Handler handler)
{
    std::lock_guard<std::mutex> guard (lock);
    // Assignment replaces an earlier handler. A request already being answered keeps the copy that
    // dispatch made.
    routes[{ method, path }] = std::move (handler);
}

void Store::apiRoute (const std::string& method, const std::string& apiPath, Handler handler)
{
    route (method, apiBasePath + apiPath, std::move (handler));
}

void Store::answerEverything (Handler handler)
{
    std::lock_guard<std::mutex> guard (lock);
    everything = std::move (handler);
}

std::vector<LoggedRequest> Store::requests() const
{
    std::lock_guard<std::mutex> guard (lock);
    return log;
}

size_t Store::countRequests (const std::string& path) const
{
    std::lock_guard<std::mutex> guard (lock);
    size_t count = 0;

    for (auto& entry : log)
        if (entry.path == path)
            ++count;

    return count;
}

void Store::clearLog()
{
    std::lock_guard<std::mutex> guard (lock);
    log.clear();
}

void Store::observeRequests (std::function<void (const LoggedRequest&)> observer)
{
    std::lock_guard<std::mutex> guard (lock);
    requestObserver = std::move (observer);
}

void Store::stallAfter (httplib::Response& response, int status, std::string body, size_t bytes)
{
    response.status = status;
    auto text = std::make_shared<std::string> (std::move (body));
    auto size = text->size();

    response.set_content_provider (size, "application/json",
                                   [this, text, bytes] (size_t offset, size_t length, httplib::DataSink& sink) {
                                       // For a 100-byte body and `bytes` 40, the first call writes
                                       // 40 bytes and the next, at offset 40, waits below. With
                                       // `bytes` 0 the first call already waits; with `bytes` at
                                       // or above the body's size the whole body goes out and
                                       // nothing stalls.
                                       if (offset < bytes)
                                       {
                                           sink.write (text->data() + offset, std::min (length, bytes - offset));
                                           return true;
                                       }

                                       std::unique_lock<std::mutex> guard (stallLock);
                                       stallReleased.wait (guard, [this] { return stallsReleased; });
                                       return false;
                                   });
}

void Store::releaseStalled()
{
    {
        std::lock_guard<std::mutex> guard (stallLock);
        // Set under the lock so that a provider between testing the flag and going to sleep cannot
        // miss the notification.
        stallsReleased = true;
    }

    stallReleased.notify_all();
}

void Store::dispatch (const httplib::Request& request, httplib::Response& response)
{
    // The chosen handler is copied here and called after the lock is released, so it may itself
    // use route(), requests() and other methods that take `lock`.
    Handler handler;

    {
        std::lock_guard<std::mutex> guard (lock);
        log.push_back ({ request.method, request.path, queryOf (request.target), request.headers, request.body });

        auto found = routes.find ({ request.method, request.path });

        // A HEAD request falls back to the GET route of the same path unless a HEAD route was set.
        if (found == routes.end() && request.method == "HEAD")
            found = routes.find ({ "GET", request.path });

        // The catch-all handler wins even over an exact route, which stays in the table and
        // applies again once the catch-all is cleared.
        if (everything)
            handler = everything;
        else if (found != routes.end())
            handler = found->second;

        if (requestObserver)
            requestObserver (log.back());
    }

    if (handler)
        handler (request, response);
    else
        reply::error (response, 404, "rest_no_route", "No route was found matching the URL and request method.");
}
} // namespace velm::store
