#pragma once

#include "state/AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm::ui
{
/** The staff console, shown only to staff accounts. */
class AdminView final : public juce::Component
{
public:
    explicit AdminView (AppState& state);
    ~AdminView() override;

    /** The page's preferred height changed; set by the main component. */
    std::function<void()> onHeightChanged;

    /** The height the page needs at this width. */
    int preferredHeight (int width) const;

private:
    AppState& state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdminView)
};
} // namespace velm::ui
