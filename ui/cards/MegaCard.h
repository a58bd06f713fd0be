#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm::ui
{
/** The large flat panel that holds a page's main content, optionally with a shaded footer
    band. Its surface is expensive, so it is buffered to an image; children paint on top.
*/
class MegaCard final : public juce::Component
{
public:
    explicit MegaCard (bool withFooter = false);

    bool hasFooter() const noexcept { return footer; }

    void paint (juce::Graphics& g) override;

private:
    const bool footer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MegaCard)
};
} // namespace velm::ui
