#pragma once

#include "ui/widgets/Clickable.h"

namespace velm::ui
{
/** A plain text link in page footers; it darkens on hover. */
class FootLink final : public Clickable
{
public:
    FootLink();

    void setText (const juce::String& newText);
    const juce::String& getText() const noexcept { return text; }

    void paint (juce::Graphics& g) override;

private:
    juce::String text;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FootLink)
};
} // namespace velm::ui
