#pragma once

#include "ui/widgets/VelmButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm::ui
{
/** The greeting strip at the top of the library: a bold title, a muted subtitle after it,
    and two secondary buttons at the right end (the right one starts as "Account").
*/
class StatusStrip final : public juce::Component
{
public:
    StatusStrip();

    void setTitle (const juce::String& newTitle);
    const juce::String& getTitle() const noexcept { return title; }

    void setSubtitle (const juce::String& newSubtitle);
    const juce::String& getSubtitle() const noexcept { return subtitle; }

    VelmButton& leftButton() noexcept { return left; }
    VelmButton& rightButton() noexcept { return right; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    juce::String title, subtitle;
    VelmButton left { {}, VelmButton::Style::Secondary };
    VelmButton right { "Account", VelmButton::Style::Secondary };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (StatusStrip)
};
} // namespace velm::ui
