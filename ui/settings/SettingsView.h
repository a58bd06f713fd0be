#pragma once

#include "state/AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm::ui
{
/** The user's preferences, the account, and help. */
class SettingsView final : public juce::Component
{
public:
    explicit SettingsView (AppState& state);
    ~SettingsView() override;

    /** The height the page needs. */
    int preferredHeight() const;

private:
    AppState& state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsView)
};
} // namespace velm::ui
