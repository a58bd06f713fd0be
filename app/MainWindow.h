#pragma once

#include "state/AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace velm
{
/** The program's one top-level window. Closing it is a request to quit. */
class MainWindow final : public juce::DocumentWindow
{
public:
    explicit MainWindow (AppState& state);
    ~MainWindow() override;

    void closeButtonPressed() override;

    /** Called by the close button; empty until the application sets it. */
    std::function<void()> onCloseRequest;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainWindow)
};
} // namespace velm
