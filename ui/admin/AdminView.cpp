#include "ui/admin/AdminView.h"

namespace velm::ui
{
AdminView::AdminView (AppState& appState) : state (appState) {}

AdminView::~AdminView() = default;

int AdminView::preferredHeight (int) const { return 0; }
} // namespace velm::ui
