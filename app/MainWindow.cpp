/*
 * Builds the top-level window around the main component and turns its close button into a quit
 * request. The look must be installed earlier, since the background colour is read from the
 * default one.
 */
#include "app/MainWindow.h"

#include "site/SiteConstants.h"
#include "ui/main/MainComponent.h"

namespace velm
{
MainWindow::MainWindow (AppState& state)
    : juce::DocumentWindow (identity::applicationName,
                            juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::ResizableWindow::backgroundColourId),
                            juce::DocumentWindow::allButtons)
{
    setUsingNativeTitleBar (true);
    // The window owns and deletes the component; true makes the window follow its size.
    setContentOwned (new ui::MainComponent (state), true);
    setResizable (true, false);
    setResizeLimits (1000, 680, 4000, 3000);
    centreWithSize (1240, 820);
    setVisible (true);
}

MainWindow::~MainWindow() = default;

void MainWindow::closeButtonPressed()
{
    if (onCloseRequest)
        onCloseRequest();
    else if (auto* app = juce::JUCEApplicationBase::getInstance())
        app->systemRequestedQuit();
}
} // namespace velm
