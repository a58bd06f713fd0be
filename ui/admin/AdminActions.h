#pragma once

#include "state/AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace velm::ui
{
/** What the console's sections share: the state, how a change is confirmed before it is
    sent, and word that a change went through.
*/
class AdminActions final
{
public:
    /** Asks the prompt's question; `answer` gets true to go ahead. */
    using Confirm = std::function<void (const StaffPrompt& prompt, juce::Component& over,
                                        std::function<void (bool confirmed)> answer)>;

    explicit AdminActions (AppState& state);

    /** An asynchronous alert naming what will happen, with the prompt's button and "Cancel". */
    static void askWithAlert (const StaffPrompt& prompt, juce::Component& over, std::function<void (bool)> answer);

    /** Sends a request that changes nothing. `done` runs on the message thread, and only
        while `owner` still exists and the console is still unlocked.
    */
    void read (const StaffRequest& request, juce::Component& owner, std::function<void (const ApiResult&)> done);

    /** Asks first; after a cancel nothing is sent and `done` is not called. Otherwise sends
        the action's request, as read() does, and tells onChanged when it went through.
    */
    void change (const StaffAction& action, juce::Component& owner, std::function<void (const ApiResult&)> done);

    AppState& state;
    Confirm confirm = askWithAlert;

    /** A change went through; the console reads the activity log again. */
    std::function<void()> onChanged;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdminActions)
};
} // namespace velm::ui
