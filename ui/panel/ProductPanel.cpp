#include "ui/panel/ProductPanel.h"

namespace velm::ui
{
ProductPanel::ProductPanel (AppState& appState) : state (appState) {}

ProductPanel::~ProductPanel() = default;

void ProductPanel::open (const juce::String& newSlug, int)
{
    slug = newSlug;
    setVisible (true);
    toFront (false);
}

void ProductPanel::close()
{
    slug = {};
    setVisible (false);
}
} // namespace velm::ui
