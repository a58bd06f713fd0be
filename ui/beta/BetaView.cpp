#include "ui/beta/BetaView.h"

namespace velm::ui
{
BetaView::BetaView (AppState& appState) : state (appState) {}

BetaView::~BetaView() = default;

int BetaView::productCount() const { return 0; }
} // namespace velm::ui
