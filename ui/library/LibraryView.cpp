#include "ui/library/LibraryView.h"

namespace velm::ui
{
LibraryView::LibraryView (AppState& appState) : state (appState) {}

LibraryView::~LibraryView() = default;

int LibraryView::preferredHeight (int) const { return 0; }
} // namespace velm::ui
