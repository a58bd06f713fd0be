/*
 * Registers two GET routes on the store, each answering 200 with one-line JSON built anew for the
 * request. The handlers hold their own copies of the origin and the installers folder, so they
 * need nothing from this call once it has returned.
 */
#include "tools/store/CatalogueRoutes.h"

#include "tools/store/DemoData.h"
#include "tools/store/Replies.h"

namespace velm::store
{
namespace
{
std::string jsonText (const juce::var& value)
{
    return juce::JSON::toString (value, true).toStdString();
}
} // namespace

void addCatalogueRoutes (Store& store, const std::string& origin)
{
    store.apiRoute ("GET", "/ping", [] (const httplib::Request&, httplib::Response& response) {
        reply::json (response, 200, jsonText (demo::ping()));
    });

    auto installers = juce::File (juce::String (store.home())).getChildFile ("installers");

    store.apiRoute ("GET", "/manifest", [origin, installers] (const httplib::Request& request, httplib::Response& response) {
        // "x,coming_soon" splits into two tokens and matches; without the parameter the list is
        // empty and coming-soon products stay out.
        auto include = juce::StringArray::fromTokens (juce::String (request.get_param_value ("include")), ",", "");
        auto catalogue = demo::catalogue (origin, request.get_param_value ("platform"), include.contains ("coming_soon"),
                                          installers);
        reply::json (response, 200, jsonText (catalogue));
    });
}
} // namespace velm::store
