#include "ui/settings/SettingsView.h"

namespace velm::ui
{
SettingsView::SettingsView (AppState& appState) : state (appState) {}

SettingsView::~SettingsView() = default;

int SettingsView::preferredHeight() const { return 690; }
} // namespace velm::ui
