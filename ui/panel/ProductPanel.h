#pragma once

#include "state/AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm::ui
{
/** One product in detail, over the page area. */
class ProductPanel final : public juce::Component
{
public:
    explicit ProductPanel (AppState& state);
    ~ProductPanel() override;

    /** Shows the product of the slug with the card at this top margin, and starts opening. */
    void open (const juce::String& slug, int topMargin);

    /** Starts closing when a product is shown and no closing runs. */
    void close();

    /** The product shown; empty while closed. */
    const juce::String& shownSlug() const noexcept { return slug; }

private:
    AppState& state;
    juce::String slug;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductPanel)
};
} // namespace velm::ui
