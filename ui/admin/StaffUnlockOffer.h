#pragma once

#include "ui/admin/AdminActions.h"

namespace velm::ui
{
/** The start-up hand-over to the staff console: a staff account whose console is locked is
    asked, through `ask`, whether to unlock it; "Unlock in browser" starts the unlock.
    Anyone else, or a console that is unlocked or unlocking, is asked nothing. Returns
    whether it asked.
*/
bool offerStaffUnlock (AppState& state, juce::Component& over,
                       const AdminActions::Confirm& ask = AdminActions::askWithAlert);
} // namespace velm::ui
