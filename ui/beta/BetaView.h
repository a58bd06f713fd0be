#pragma once

#include "state/AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm::ui
{
/** Beta builds offered to a tester, as tiles. */
class BetaView final : public juce::Component
{
public:
    explicit BetaView (AppState& state);
    ~BetaView() override;

    /** Opens the product panel of a slug; set by the main component. */
    std::function<void (const juce::String& slug)> onOpenProduct;

    /** The number of beta products the page shows. */
    int productCount() const;

private:
    AppState& state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BetaView)
};
} // namespace velm::ui
