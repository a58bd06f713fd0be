#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace velm::ui
{
/** A one-line text field of the console: a rounded paper field with a hint while empty,
    outlined in sienna while it has the keyboard focus.
*/
class AdminTextField final : public juce::Component, private juce::FocusChangeListener
{
public:
    explicit AdminTextField (const juce::String& hint);
    ~AdminTextField() override;

    juce::String getText() const { return editor.getText(); }
    void setText (const juce::String& text) { editor.setText (text, false); }
    const juce::String& getHint() const noexcept { return hint; }

    /** Called when Return is pressed in the field. */
    std::function<void()> onReturn;

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void globalFocusChanged (juce::Component*) override { repaint(); }

    const juce::String hint;
    juce::TextEditor editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdminTextField)
};
} // namespace velm::ui
