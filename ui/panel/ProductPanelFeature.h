#pragma once

#include "ui/panel/ProductPanel.h"

namespace velm::ui
{
/** The product panel's header block on a raised surface: the artwork in its well, the
    category, the name, the summary and a value line (a price, "Free", "Vantry" and the like)
    with a short note. Everything is read from the state by slug at paint time.
*/
class ProductPanel::Feature final : public juce::Component
{
public:
    explicit Feature (AppState& state);

    void setSlug (const juce::String& newSlug);
    const juce::String& getSlug() const noexcept { return slug; }

    /** The large figure of the value line and the note beside it. */
    struct ValueLine
    {
        juce::String value;
        juce::String note;
    };

    /** What the value line shows for the product held in this library state; both texts
        are empty when there is nothing to show.
    */
    static ValueLine valueLineFor (const Product& product, const juce::String& libraryState);

    /** The height the block needs at `width` for the product; nullptr for a product the
        catalogue does not list.
    */
    static int preferredHeight (const Product* product, int width);

    void paint (juce::Graphics& g) override;

private:
    AppState& state;
    juce::String slug;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Feature)
};
} // namespace velm::ui
