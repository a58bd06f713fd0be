#pragma once

#include "app/MainWindow.h"
#include "state/AppState.h"
#include "platform/SingleInstance.h"
#include "platform/UserSignal.h"
#include "ui/look/VelmLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>

namespace velm
{
namespace ui
{
class MainComponent;
}

/** The program's entry point and the owner of everything else. Message thread only. */
class Application final : public juce::JUCEApplication
{
public:
    /** `instanceLock` is this process's claim to be the running instance; it may be empty
        when no socket could be made, and the program then runs without one.
    */
    explicit Application (std::unique_ptr<platform::SingleInstance> instanceLock);
    ~Application() override;

    const juce::String getApplicationName() override;
    const juce::String getApplicationVersion() override;
    bool moreThanOneInstanceAllowed() override;
    void initialise (const juce::String& commandLine) override;
    void shutdown() override;
    void anotherInstanceStarted (const juce::String& commandLine) override;
    void systemRequestedQuit() override;
    void suspended() override {}
    void resumed() override {}
    void unhandledException (const std::exception*, const juce::String&, int) override {}
    void memoryWarningReceived() override {}
    bool backButtonPressed() override { return false; }

    /** Builds the main window, replacing any previous one. */
    void openWindow();

private:
    void bringWindowForward();
    void askBeforeQuitting (int activeJobs);
    void watchSnapshotRequests (ui::MainComponent& main);

    ui::VelmLookAndFeel lookAndFeel;
    std::unique_ptr<juce::FileLogger> logger;
    std::unique_ptr<AppState> state;
    std::unique_ptr<MainWindow> mainWindow;
    bool quitConfirmed = false;
    std::unique_ptr<platform::SingleInstance> singleInstance;
    std::unique_ptr<platform::UserSignal> snapshotRequests;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Application)
};
} // namespace velm
