#pragma once

#include "state/AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm::ui
{
/** The download queue's jobs, newest first, with their controls. */
class DownloadsView final : public juce::Component
{
public:
    explicit DownloadsView (AppState& state);
    ~DownloadsView() override;

private:
    AppState& state;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DownloadsView)
};
} // namespace velm::ui
