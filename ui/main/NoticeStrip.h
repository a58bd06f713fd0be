#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm::ui
{
/** The one-line strip above the header that carries the state's notice; a highlighted
    strip is a warning.
*/
class NoticeStrip final : public juce::Component
{
public:
    NoticeStrip() = default;

    /** Sets the text and tone and repaints; the owner decides the visibility. */
    void setNotice (const juce::String& newText, bool shouldBeHighlighted);

    const juce::String& getText() const noexcept { return text; }
    bool isHighlighted() const noexcept { return highlighted; }

    void paint (juce::Graphics& g) override;

private:
    juce::String text;
    bool highlighted = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (NoticeStrip)
};
} // namespace velm::ui
