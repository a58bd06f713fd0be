/*
 * Adds two POST routes through which a script can change a running demo store: one publishes a new
 * build version, the other sets the download speed. Both read a JSON object and check it before
 * changing anything, then answer through the reply helpers.
 */
#include "tools/store/TestControls.h"

#include "tools/store/DemoData.h"
#include "tools/store/Replies.h"

namespace velm::store
{
namespace
{
juce::var bodyOf (const httplib::Request& request)
{
    auto body = juce::JSON::parse (juce::String (request.body));
    // Broken JSON, arrays and plain values all become an empty var, whose properties read as
    // missing, so the handlers' own checks turn them into a 400.
    return body.getDynamicObject() != nullptr ? body : juce::var();
}

bool hasBuild (const std::string& slug)
{
    for (auto& build : demo::builds())
        if (build.slug == slug)
            return true;

    return false;
}
} // namespace

void addTestControls (Store& store, std::shared_ptr<TransferRate> rate)
{
    const std::string base (testControlPath);

    store.route ("POST", base + "/publish", [&store] (const httplib::Request& request, httplib::Response& response) {
        auto body = bodyOf (request);
        auto slug = body.getProperty ("slug", {}).toString().toStdString();
        auto version = body.getProperty ("version", {}).toString().toStdString();

        if (slug.empty() || version.empty())
            return reply::error (response, 400, "bad_request", "Give the slug and the version to publish.");

        if (! hasBuild (slug))
            return reply::error (response, 404, "unknown_product", "This product has no build to publish.");

        // The new version has to be in place before the installers are written below.
        demo::publishVersion (slug, version);

        if (! writeDemoInstallers (store))
            return reply::error (response, 500, "not_written", "The new installer could not be written.");

        reply::json (response, 200, "{\"ok\":true}");
    });

    // Capturing the shared pointer by value keeps the rate alive as long as the route exists.
    store.route ("POST", base + "/throttle", [rate] (const httplib::Request& request, httplib::Response& response) {
        auto speed = bodyOf (request).getProperty ("bytes_per_second", {});

        // Accepts 40 and larger 64-bit whole numbers, but refuses 40.5, the text "40" and a
        // missing property.
        if (! speed.isInt() && ! speed.isInt64())
            return reply::error (response, 400, "bad_request", "Give bytes_per_second as a whole number.");

        rate->set ((long long) (juce::int64) speed);
        reply::json (response, 200, "{\"ok\":true}");
    });
}
} // namespace velm::store
