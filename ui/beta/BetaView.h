#pragma once

#include "state/AppState.h"
#include "ui/cards/FeatureCard.h"
#include "ui/cards/MegaCard.h"
#include "ui/cards/ProductTile.h"
#include "ui/widgets/FactItem.h"
#include "ui/widgets/FootLink.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/Reveal.h"
#include "ui/widgets/VelmButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>
#include <vector>

namespace velm::ui
{
/** The page for beta testers: a card that thanks the tester, states the rules of testing
    and offers "Send feedback" by mail, and below it a grid of tiles, one per beta product
    of the catalogue, each installable like any other product.

    The tiles are made again only when the beta products or their latest versions change;
    any other change of the state refreshes them in place.
*/
class BetaView final : public juce::Component, private juce::ChangeListener
{
public:
    explicit BetaView (AppState& state);
    ~BetaView() override;

    /** Opens the product panel of a slug; set by the main component. */
    std::function<void (const juce::String& slug)> onOpenProduct;

    /** The number of beta products the page shows. */
    int productCount() const;

    /** Makes the tiles again from the catalogue, refreshes, lays out and, while the page is
        showing, plays the entrance.
    */
    void rebuild();

    /** Updates the texts and the tiles without making them again. */
    void refresh();

    /** The tile columns for a card width: (width + 12) / 212, kept within 3 to 5. */
    static int columnsFor (int cardWidth);

    MegaCard& cardComponent() noexcept { return card; }
    FeatureCard& introCard() noexcept { return intro; }
    VelmButton& feedbackButton() noexcept { return feedback; }
    FootLink& siteLink() noexcept { return footerLinks[0]; }
    FootLink& installHelpLink() noexcept { return footerLinks[1]; }
    const Label& gridLabel() const noexcept { return *gridCaption; }
    const std::vector<std::unique_ptr<FactItem>>& factItems() const noexcept { return facts; }
    const std::vector<std::unique_ptr<ProductTile>>& productTiles() const noexcept { return tiles; }

    void resized() override;
    void visibilityChanged() override;

private:
    juce::String computeSignature() const;
    void layOutCard();
    void layOutFooter();
    void startReveal();
    void openProduct (const juce::String& slug);
    void changeListenerCallback (juce::ChangeBroadcaster*) override;

    AppState& state;
    juce::String signature;
    MegaCard card {true};
    FeatureCard intro;
    Label caption {"Testing a beta"};
    std::vector<std::unique_ptr<FactItem>> facts;
    VelmButton feedback {"Send feedback", VelmButton::Style::Primary};
    std::array<FootLink, 2> footerLinks;
    // A label's text is fixed, so a change between one build and several makes a new one.
    std::unique_ptr<Label> gridCaption;
    std::vector<std::unique_ptr<ProductTile>> tiles;
    Reveal reveal;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BetaView)
};
} // namespace velm::ui
