#include "ui/downloads/DownloadsView.h"

namespace velm::ui
{
DownloadsView::DownloadsView (AppState& appState) : state (appState) {}

DownloadsView::~DownloadsView() = default;

} // namespace velm::ui
