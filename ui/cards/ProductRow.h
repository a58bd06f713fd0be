#pragma once

#include "artwork/ImageCache.h"
#include "ui/widgets/Clickable.h"
#include "ui/widgets/RowChip.h"
#include "ui/widgets/VelmButton.h"

namespace velm::ui
{
/** One product in a list: a thumbnail (or a dashed monogram), the name, a short status
    before a detail line, and at the right end either the action button or an offer chip.
    It slides 4 px right when hovered. The thumbnail comes from the image cache at paint
    time; the well of the cover stands in until it is loaded.

    The owner sets the texts with setContent and the button with applyAction. Layout decides
    the visibility of both children: the button shows exactly when showButton is set, the
    chip only when it is not and the chip has text. setContent lays out again; after
    changing the button or the chip directly, call resized().
*/
class ProductRow final : public Clickable
{
public:
    struct Content
    {
        juce::String imageUrl;
        /** When set, a dashed monogram replaces the thumbnail. */
        juce::String monogram;
        juce::String title;
        /** The second line, such as the action's detail. */
        juce::String subtitle;
        /** Drawn before the subtitle; "Update ready" in the accent colour. */
        juce::String status;
        /** The title in the monospaced face. */
        bool monoTitle = false;
        bool showButton = false;
    };

    explicit ProductRow (ImageCache& images);

    void setContent (const Content& newContent);
    const Content& getContent() const noexcept { return content; }

    /** The row's action button; created secondary. */
    VelmButton& button() noexcept { return actionButton; }

    /** The offer chip; its text decides whether it can show. */
    RowChip& chip() noexcept { return offerChip; }

    void resized() override;
    void paint (juce::Graphics& g) override;

private:
    ImageCache& images;
    Content content;
    VelmButton actionButton { {}, VelmButton::Style::Secondary };
    RowChip offerChip;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductRow)
};
} // namespace velm::ui
