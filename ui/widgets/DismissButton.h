#pragma once

#include "ui/widgets/Clickable.h"

namespace velm::ui
{
/** The round close button of banners and cards. */
class DismissButton final : public Clickable
{
public:
    DismissButton();

    void paint (juce::Graphics& g) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DismissButton)
};
} // namespace velm::ui
