/*
 * Takes batches of usage events from signed-in callers and appends them to a shared EventLog. The
 * token is checked before the body is parsed, and the log's mutex lets events be read while
 * requests add more.
 */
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

// Returns a copy, so the caller can walk it without the lock.
std::vector<juce::var> EventLog::events() const
{
    std::lock_guard<std::mutex> guard (lock);
    return received;
}

void addEventRoutes (Store& store, std::shared_ptr<EventLog> log, bool printBatches, AccessCheck checkAccess)
{
    store.apiRoute ("POST", "/events", [checkAccess, log, printBatches] (const httplib::Request& request, httplib::Response& response) {
        if (auto check = checkAccess (request); check != TokenCheck::valid)
            return refuseAccessToken (response, check);

        auto body = juce::JSON::parse (juce::String (request.body));
        auto* events = body.getProperty ("events", {}).getArray();

        // A body that is not JSON, or has no "events" array, ends here with nothing logged. An
        // empty array is accepted as 0 events.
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
