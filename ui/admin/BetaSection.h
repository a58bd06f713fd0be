/*
 * Declares a console section that keeps the site's beta builds beside the controls made for them,
 * both empty until load() succeeds and emptied again by clear().
 */
#pragma once

#include "ui/admin/AdminSection.h"
#include "ui/admin/AdminTextField.h"
#include "ui/widgets/RowChip.h"
#include "ui/widgets/VelmButton.h"

#include <memory>
#include <vector>

namespace velm::ui
{
/** The site's beta builds: opens or closes each one, and adds or removes its testers. */
class BetaSection final : public AdminSection
{
public:
    explicit BetaSection (AdminActions& actions);
    ~BetaSection() override;

    void load() override;
    void clear() override;

    const std::vector<StaffBeta>& builds() const noexcept { return betas; }

private:
    // The controls of one beta. They are held by pointer because components cannot be copied or
    // moved, while the vector has to move its entries.
    struct Controls
    {
        std::unique_ptr<VelmButton> toggle;
        std::vector<std::unique_ptr<RowChip>> removes;
        std::unique_ptr<AdminTextField> field;
        std::unique_ptr<VelmButton> add;
    };

    int contentHeight (int innerWidth) const override;
    void layoutContent (juce::Rectangle<int> content) override;
    void paintContent (juce::Graphics& g, juce::Rectangle<int> content) override;

    void rebuild (const juce::String& clearedField = {});
    void makeChange (const StaffAction& action, const juce::String& slug, bool clearsField);
    void addTester (const StaffBeta& beta, const AdminTextField& field);

    std::vector<StaffBeta> betas;
    // Has the same order and length as betas after rebuild(), with one remove chip per tester.
    std::vector<Controls> controls;
    bool loaded = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BetaSection)
};
} // namespace velm::ui
