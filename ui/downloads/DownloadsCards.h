#pragma once

#include "ui/downloads/DownloadsView.h"

namespace velm::ui
{
/** The page's large card: the flat card surface with a footer band. */
class DownloadsView::Card final : public juce::Component
{
public:
    Card() = default;

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Card)
};

/** What the card shows while the queue is empty: an eyebrow, a title and a body on a
    raised surface. It only informs, so it neither reacts to the mouse nor lifts on hover.
*/
class DownloadsView::EmptyCard final : public juce::Component
{
public:
    EmptyCard (const juce::String& eyebrow, const juce::String& title, const juce::String& body);

    const juce::String& getBody() const noexcept { return body; }

    void paint (juce::Graphics& g) override;

private:
    const juce::String eyebrow, title, body;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (EmptyCard)
};
} // namespace velm::ui
