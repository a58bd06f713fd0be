#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm::ui
{
/** The caption above a section: fixed text, no mouse, buffered to an image. */
class Label final : public juce::Component
{
public:
    explicit Label (const juce::String& text);

    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics& g) override;

private:
    const juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Label)
};
} // namespace velm::ui
