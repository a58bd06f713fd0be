/*
 * Fills in httplib responses for route handlers: error builds its object and passes it to json,
 * while cutAfter leaves behind a provider that httplib calls after the handler has returned.
 */
#include "tools/store/Replies.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace velm::store::reply
{
void json (httplib::Response& response, int status, const std::string& text)
{
    response.status = status;
    response.set_content (text, "application/json; charset=UTF-8");
}

void error (httplib::Response& response, int status, const std::string& code, const std::string& message)
{
    auto* object = new juce::DynamicObject();
    object->setProperty ("code", juce::String (code));
    object->setProperty ("message", juce::String (message));
    json (response, status, juce::JSON::toString (juce::var (object), true).toStdString());
}

void cutAfter (httplib::Response& response, int status, std::string body, size_t bytes,
               const std::string& contentType)
{
    response.status = status;
    // The provider outlives this call, so it shares ownership of the text instead of pointing into
    // a local.
    auto text = std::make_shared<std::string> (std::move (body));
    auto size = text->size();

    response.set_content_provider (size, contentType,
                                   [text, bytes] (size_t offset, size_t length, httplib::DataSink& sink) {
                                       // With a 100-byte body and `bytes` 40, the first call
                                       // writes 40 and the second comes with offset 40; false then
                                       // makes httplib abandon the response short of its announced
                                       // length.
                                       if (offset >= bytes)
                                           return false;

                                       sink.write (text->data() + offset, std::min (length, bytes - offset));
                                       return true;
                                   });
}
} // namespace velm::store::reply
