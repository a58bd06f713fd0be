#include "tools/store/EventRoutes.h"

#include "tools/store/Replies.h"

#include <iostream>

namespace velm::store
{
void EventLog::add (const juce::var& event)
{
    std::lock_guard<std::mutex> guard (lock);
    received.push_back (event);
}

std::vector<juce::var> EventLog::events() const
{
    std::lock_guard<std::mutex> guard (lock);
    return received;
}

void addEventRoutes (Store& store, AccessCheck checkAccess, std::shared_ptr<EventLog> log, bool printBatches)
{
    store.apiRoute ("POST", "/events", [checkAccess, log, printBatches] (const httplib::Request& request, httplib::Response& response) {
        switch (checkAccess (request))
        {
            case AccessState::valid: break;
            case AccessState::expired:
                return reply::error (response, 401, "orvo_velm_token_expired", "The access token has expired.");
            case AccessState::missing:
                return reply::error (response, 401, "orvo_velm_invalid_token", "Sign in first.");
        }

        auto body = juce::JSON::parse (juce::String (request.body));
        auto* events = body.getProperty ("events", {}).getArray();

        if (events == nullptr)
            return reply::error (response, 400, "orvo_velm_bad_events", "Expected {\"events\": [...]}.");

        for (auto& event : *events)
            log->add (event);

        if (printBatches)
            std::cout << "events: " << events->size() << " from a signed-in account" << std::endl;

        reply::json (response, 200, "{\"accepted\":" + std::to_string (events->size()) + "}");
    });
}
} // namespace velm::store
