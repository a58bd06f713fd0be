#pragma once

#include "ui/admin/AdminSection.h"
#include "ui/admin/AdminTextField.h"
#include "ui/widgets/RowChip.h"
#include "ui/widgets/VelmButton.h"

#include <memory>
#include <vector>

namespace velm::ui
{
/** Finds customers by e-mail address or name and re-sends the e-mail of one of their orders. */
class CustomerSection final : public AdminSection
{
public:
    explicit CustomerSection (AdminActions& actions);
    ~CustomerSection() override;

    void clear() override;

    /** Searches for what the field holds. */
    void search();

    const std::vector<StaffCustomer>& customers() const noexcept { return found; }

private:
    int contentHeight (int innerWidth) const override;
    void layoutContent (juce::Rectangle<int> content) override;
    void paintContent (juce::Graphics& g, juce::Rectangle<int> content) override;
    void visibilityChanged() override;

    void show (const juce::String& query, const ApiResult& result);
    void resend (const StaffCustomer& customer, const StaffOrder& order);
    void setBusy (bool isBusy);

    // Only while the section shows: every framework text editor makes the desktop poll the
    // mouse ten times a second for as long as it exists.
    std::unique_ptr<AdminTextField> field;
    VelmButton searchButton { "Search", VelmButton::Style::Secondary };
    std::vector<StaffCustomer> found;
    std::vector<std::unique_ptr<RowChip>> resendChips;
    bool busy = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CustomerSection)
};
} // namespace velm::ui
