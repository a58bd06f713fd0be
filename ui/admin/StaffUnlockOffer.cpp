/*
 * Asks a locked staff account whether to unlock, without showing any page itself.
 */
#include "ui/admin/StaffUnlockOffer.h"

namespace velm::ui
{
bool offerStaffUnlock (AppState& state, juce::Component& over, const AdminActions::Confirm& ask)
{
    if (! state.isStaff() || state.staff.isUnlocked() || state.staff.isUnlocking())
        return false;

    // Held weakly because the answer may outlive the state.
    juce::WeakReference<AppState> weakState (&state);

    ask (staff::unlockOffer(), over, [weakState] (bool confirmed)
    {
        if (confirmed && weakState != nullptr)
            weakState->unlockAdmin();
    });

    return true;
}
} // namespace velm::ui
