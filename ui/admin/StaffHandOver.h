#pragma once

#include "ui/admin/AdminActions.h"

namespace velm::ui
{
/** The start-up hand-over to the staff console ("--page=admin"). For a staff account it
    shows the console with `showConsole` and, while the console is locked, asks through
    `ask` whether to unlock it; "Unlock in browser" starts the unlock. Anyone else is shown
    and asked nothing. Returns whether the console was shown.
*/
bool handOverToStaffConsole (AppState& state, juce::Component& over, const std::function<void()>& showConsole,
                             const AdminActions::Confirm& ask = AdminActions::askWithAlert);
} // namespace velm::ui
