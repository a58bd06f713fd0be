/*
 * Sends staff requests for the console's sections and hands each answer back only if it is still
 * wanted. A change passes through the confirm question, then through read(), and finally to
 * onChanged. Owners are held by SafePointer because they may be deleted while a question or
 * request is pending; this object is captured directly and must outlive both.
 */
#include "ui/admin/AdminActions.h"

namespace velm::ui
{
AdminActions::AdminActions (AppState& appState) : state (appState) {}

void AdminActions::askWithAlert (const StaffPrompt& prompt, juce::Component& over, std::function<void (bool)> answer)
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::QuestionIcon)
                       .withTitle (prompt.title)
                       .withMessage (prompt.message)
                       .withButton (prompt.confirmLabel)
                       .withButton ("Cancel")
                       .withAssociatedComponent (&over);

    // The confirm button was added first and reports 1; any other result counts as a refusal.
    juce::AlertWindow::showAsync (options, [answer = std::move (answer)] (int result) { answer (result == 1); });
}

void AdminActions::read (const StaffRequest& request, juce::Component& owner,
                         std::function<void (const ApiResult&)> done)
{
    juce::Component::SafePointer<juce::Component> safeOwner (&owner);

    // An answer that arrives after the console was locked is not shown: locking forgets.
    state.adminCall (request, [this, safeOwner, done = std::move (done)] (const ApiResult& result)
    {
        if (safeOwner != nullptr && done && state.staff.isUnlocked())
            done (result);
    });
}

void AdminActions::change (const StaffAction& action, juce::Component& owner,
                           std::function<void (const ApiResult&)> done)
{
    juce::Component::SafePointer<juce::Component> safeOwner (&owner);

    // The action is copied, since the answer may come long after the caller's reference has gone.
    confirm (action.prompt, owner, [this, action, safeOwner, done = std::move (done)] (bool confirmed)
    {
        if (! confirmed || safeOwner == nullptr)
            return;

        // Going through read() applies its checks here too: if the owner is gone or the console
        // locked when the answer arrives, neither `done` nor onChanged runs.
        read (action.request, *safeOwner, [this, done] (const ApiResult& result)
        {
            // The section hears of failures as well, and before onChanged, which follows successes
            // only.
            if (done)
                done (result);

            if (result.succeeded() && onChanged)
                onChanged();
        });
    });
}
} // namespace velm::ui
