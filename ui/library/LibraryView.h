#pragma once

#include "state/AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm::ui
{
/** The home page: greeting strip, announcement, product lists with offers, and every plugin. */
class LibraryView final : public juce::Component
{
public:
    explicit LibraryView (AppState& state);
    ~LibraryView() override;

    /** Opens the product panel of a slug; set by the main component. */
    std::function<void (const juce::String& slug)> onOpenProduct;

    /** The page's preferred height changed; set by the main component. */
    std::function<void()> onHeightChanged;

    /** The height the page needs at this width. */
    int preferredHeight (int width) const;

private:
    AppState& state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryView)
};
} // namespace velm::ui
