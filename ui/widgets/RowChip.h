#pragma once

#include "ui/widgets/Clickable.h"

namespace velm::ui
{
/** An outlined sienna pill with a short label, at the right end of product rows. */
class RowChip final : public Clickable
{
public:
    RowChip();

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics& g) override;

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RowChip)
};
} // namespace velm::ui
