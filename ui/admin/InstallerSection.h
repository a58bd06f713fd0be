#pragma once

#include "ui/admin/AdminSection.h"
#include "ui/widgets/VelmButton.h"

namespace velm::ui
{
/** Asks the site to read its installer folder again, after new builds were uploaded. */
class InstallerSection final : public AdminSection
{
public:
    explicit InstallerSection (AdminActions& actions);
    ~InstallerSection() override;

    void clear() override;

private:
    int contentHeight (int innerWidth) const override;
    void layoutContent (juce::Rectangle<int> content) override;
    void paintContent (juce::Graphics& g, juce::Rectangle<int> content) override;

    void reread();

    VelmButton rereadButton { "Re-read installers", VelmButton::Style::Secondary };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InstallerSection)
};
} // namespace velm::ui
