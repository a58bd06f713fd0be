// A bare window: the framework's application object with one window of the program's size
// whose content only fills itself with the canvas colour. The anchor of the start-up and idle
// figures, started the same way as the program under the same display.

#include "ui/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace
{
class Content final : public juce::Component
{
public:
    Content() { setSize (1240, 820); }

    void paint (juce::Graphics& g) override { g.fillAll (velm::ui::Palette::canvas); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Content)
};

class Window final : public juce::DocumentWindow
{
public:
    Window() : juce::DocumentWindow ("Bare window", velm::ui::Palette::canvas, juce::DocumentWindow::allButtons)
    {
        setUsingNativeTitleBar (true);
        setContentOwned (new Content(), true);
        centreWithSize (getWidth(), getHeight());
        setVisible (true);
    }

    void closeButtonPressed() override { juce::JUCEApplication::getInstance()->systemRequestedQuit(); }

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Window)
};

class BareApplication final : public juce::JUCEApplication
{
public:
    const juce::String getApplicationName() override { return "Bare window"; }
    const juce::String getApplicationVersion() override { return "1"; }
    bool moreThanOneInstanceAllowed() override { return true; }

    void initialise (const juce::String&) override { window = std::make_unique<Window>(); }
    void shutdown() override { window = nullptr; }

private:
    std::unique_ptr<Window> window;
};
} // namespace

START_JUCE_APPLICATION (BareApplication)
