#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace velm::ui
{
/** A one-line text field of the console: a rounded paper field with a hint while empty,
    outlined in sienna while it has the keyboard focus.
*/
class AdminTextField final : public juce::Component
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
    /** The editor, telling the field when it gains or loses the keyboard focus. */
    struct Editor final : public juce::TextEditor
    {
        std::function<void()> onFocusChange;

        void focusGained (FocusChangeType cause) override
        {
            juce::TextEditor::focusGained (cause);
            onFocusChange();
        }

        void focusLost (FocusChangeType cause) override
        {
            juce::TextEditor::focusLost (cause);
            onFocusChange();
        }
    };

    const juce::String hint;
    Editor editor;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdminTextField)
};
} // namespace velm::ui
