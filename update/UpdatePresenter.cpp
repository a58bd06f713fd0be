/*
 * Gives presenters a default way to quit, shared with callers that have no presenter to ask.
 */
#include "update/UpdatePresenter.h"

#include <juce_events/juce_events.h>

namespace velm::updater
{
void requestApplicationQuit()
{
    if (auto* application = juce::JUCEApplicationBase::getInstance())
        application->systemRequestedQuit();
}

void UpdatePresenter::requestQuit()
{
    requestApplicationQuit();
}
} // namespace velm::updater
