#pragma once

#include "tools/store/DownloadRoutes.h"

#include <juce_core/juce_core.h>

#include <mutex>
#include <vector>

namespace velm::store
{
/** The usage events the store has accepted, in arrival order. */
class EventLog final
{
public:
    void add (const juce::var& event);
    std::vector<juce::var> events() const;

private:
    mutable std::mutex lock;
    std::vector<juce::var> received;
};

/** "POST /events": accepts {"events": [...]} from a signed-in account, keeps them in `log`
    and prints one line a batch when `printBatches` is set.
*/
void addEventRoutes (Store& store, std::shared_ptr<EventLog> log, bool printBatches = false,
                     AccessCheck checkAccess = checkAccessToken);
} // namespace velm::store
