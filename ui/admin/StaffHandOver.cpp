/*
 * Runs the staff check, the showing of the console and the unlock question in that order.
 */
#include "ui/admin/StaffHandOver.h"

namespace velm::ui
{
bool handOverToStaffConsole (AppState& state, juce::Component& over, const std::function<void()>& showConsole,
                             const AdminActions::Confirm& ask)
{
    if (! state.isStaff())
        return false;

    showConsole();

    if (state.staff.isUnlocked() || state.staff.isUnlocking())
        return true;

    // The answer may arrive after the state is gone, so the callback holds it weakly.
    juce::WeakReference<AppState> weakState (&state);

    ask (staff::unlockOffer(), over, [weakState] (bool confirmed)
    {
        if (confirmed && weakState != nullptr)
            weakState->unlockAdmin();
    });

    return true;
}
} // namespace velm::ui
