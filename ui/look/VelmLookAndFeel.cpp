#include "ui/look/VelmLookAndFeel.h"

namespace velm::ui
{
VelmLookAndFeel::VelmLookAndFeel()
{
    setColour (juce::ResizableWindow::backgroundColourId, juce::Colour (0xffe9e2d5));
}
} // namespace velm::ui
