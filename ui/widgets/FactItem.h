#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm::ui
{
/** One check-marked sentence in a list of facts, wrapped to at most six lines. */
class FactItem final : public juce::Component
{
public:
    explicit FactItem (const juce::String& text);

    const juce::String& getText() const noexcept { return text; }

    /** The height the wrapped text needs at `width`. */
    int preferredHeight (int width) const;

    void paint (juce::Graphics& g) override;

private:
    const juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FactItem)
};
} // namespace velm::ui
