#pragma once

#include "state/AppState.h"
#include "ui/widgets/Clickable.h"
#include "ui/widgets/VelmButton.h"

#include <functional>

namespace velm::ui
{
/** One product in a catalogue grid: its artwork in a dark well (which zooms on hover), an
    eyebrow with its position and category or "RECOMMENDED FOR YOU", the name, a three-line
    description, a status chip (and, for a beta build, its formats), the action button and
    a hint line with the action's detail. The tile rises 5 px when hovered.

    Everything is read from the state by slug at paint time; a tile whose product left the
    catalogue paints nothing and its button keeps its last state.
*/
class ProductTile final : public Clickable
{
public:
    /** Creates the primary button as a visible child, wires its click to onAction and runs
        update(). `position` is the tile's 0-based place in its grid.
    */
    ProductTile (AppState& state, const juce::String& slug, int position);

    /** Run by the tile's button. */
    std::function<void()> onAction;

    /** Sets onClick to open the product with `openProduct`, and onAction to run the product's
        primary action, or to open the product as well where the button does that (see
        buttonOpensProduct) or the action is disabled.
    */
    void openProductsWith (std::function<void (const juce::String&)> openProduct);

    const juce::String& getSlug() const noexcept { return slug; }
    int getIndex() const noexcept { return index; }

    /** Non-empty marks the tile recommended; the text is the reason shown before the summary. */
    void setRecommendation (const juce::String& reason);
    const juce::String& getRecommendation() const noexcept { return recommendation; }

    VelmButton& button() noexcept { return actionButton; }

    /** Re-reads the product's action, applies it to the button (enabled for the kinds whose
        click opens the product: installed, pre-ordered, in progress, review), lays out and
        repaints. Does nothing to the button while the product is not in the catalogue.
    */
    void update();

    /** True for the kinds whose button opens the product instead of acting: installed,
        pre-ordered, in progress and review.
    */
    static bool buttonOpensProduct (ProductAction::Kind kind);

    /** The eyebrow text of a product category: "production" gives "Production", and so on
        for "mixing", "mastering" and "utility"; any other is returned unchanged.
    */
    static juce::String categoryLabel (const juce::String& category);

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    void paintChipRow (juce::Graphics& g, const Product& product, float y);

    AppState& state;
    const juce::String slug;
    const int index;
    juce::String recommendation;
    /** The detail line of the last action shown. */
    juce::String hint;
    VelmButton actionButton { {}, VelmButton::Style::Primary };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductTile)
};
} // namespace velm::ui
