/*
 * Declares a card that keeps the last activity answer in memory, filling it on load() and dropping
 * it on clear().
 */
#pragma once

#include "ui/admin/AdminSection.h"
#include "ui/widgets/VelmButton.h"

#include <vector>

namespace velm::ui
{
/** The site's activity log of staff actions, newest first. */
class ActivitySection final : public AdminSection
{
public:
    explicit ActivitySection (AdminActions& actions);
    ~ActivitySection() override;

    void load() override;
    void clear() override;

    const std::vector<StaffActivityEntry>& entries() const noexcept { return shown; }

    /** The most entries the section lists. */
    static constexpr size_t mostEntries = 25;

private:
    int contentHeight (int innerWidth) const override;
    void layoutContent (juce::Rectangle<int> content) override;
    void paintContent (juce::Graphics& g, juce::Rectangle<int> content) override;

    VelmButton refreshButton { "Refresh", VelmButton::Style::Link };
    // Holds at most mostEntries once an answer is handled. The card's height follows from its
    // size, so a change here must be followed by setStatus or contentChanged.
    std::vector<StaffActivityEntry> shown;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ActivitySection)
};
} // namespace velm::ui
