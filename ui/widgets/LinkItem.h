#pragma once

#include "ui/widgets/Clickable.h"

namespace velm::ui
{
/** A full-width link row whose arrow fades in and slides right on hover. */
class LinkItem final : public Clickable
{
public:
    LinkItem();

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics& g) override;

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LinkItem)
};
} // namespace velm::ui
