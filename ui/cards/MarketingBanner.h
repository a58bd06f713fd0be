#pragma once

#include "ui/widgets/Clickable.h"
#include "ui/widgets/DismissButton.h"

namespace velm::ui
{
/** A one-line announcement with an upper-case call to action at its right end and, when
    dismissible, a close button. The "neutral" tone is quiet ink; any other the accent.
*/
class MarketingBanner final : public Clickable
{
public:
    struct Content
    {
        juce::String message;
        /** Empty hides the call to action. */
        juce::String cta;
        /** "neutral", or anything else for the accent tone. */
        juce::String tone;
        bool dismissible = true;
    };

    MarketingBanner();

    void setContent (const Content& newContent);
    const Content& getContent() const noexcept { return content; }

    DismissButton& dismissButton() noexcept { return dismiss; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    Content content;
    DismissButton dismiss;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MarketingBanner)
};
} // namespace velm::ui
