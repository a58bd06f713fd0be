#pragma once

#include "state/AppState.h"
#include "ui/cards/ArtCard.h"
#include "ui/cards/FeatureCard.h"
#include "ui/cards/MarketingBanner.h"
#include "ui/cards/MegaCard.h"
#include "ui/cards/ProductRow.h"
#include "ui/cards/ProductTile.h"
#include "ui/cards/PromoCard.h"
#include "ui/cards/StatusStrip.h"
#include "ui/widgets/DismissButton.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/Reveal.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <optional>
#include <vector>

namespace velm::ui
{
/** The home page: a greeting strip, an optional announcement, one large panel with the
    user's product lists on the left and a column of offers on the right, and a grid of
    every plugin below.

    Everything comes from the state. A change that alters what the page is made of (sign-in,
    library states, the campaign, dismissals) rebuilds it; any other change refreshes the
    texts, visibility and actions of the components it has.
*/
class LibraryView final : public juce::Component, private juce::ChangeListener
{
public:
    explicit LibraryView (AppState& state);
    ~LibraryView() override;

    /** Opens the product panel of a slug; set by the main component. */
    std::function<void (const juce::String& slug)> onOpenProduct;

    /** The page's preferred height changed; set by the main component. */
    std::function<void()> onHeightChanged;

    /** The height the page needs at this width. */
    int preferredHeight (int width) const;

    /** Recreates the sections, offer cards and tiles from the state, then refreshes. */
    void rebuild();

    /** Updates every component's texts, visibility and actions in place. */
    void refresh();

    /** Opens the account menu under the strip's right button. */
    void showAccountMenu();

    /** The main panel, which holds the product lists and the offers (for snapshots). */
    MegaCard& mainPanel() noexcept { return panel; }

    void resized() override;
    void visibilityChanged() override;

private:
    struct Section
    {
        std::unique_ptr<Label> caption;
        std::vector<std::unique_ptr<ProductRow>> rows;
        std::vector<juce::String> slugs;
    };

    /** Where the panel's two columns put their components, and how tall they are. */
    struct Columns
    {
        int height = 0;
        std::vector<juce::Rectangle<int>> captions;
        std::vector<std::vector<juce::Rectangle<int>>> rows;
        juce::Rectangle<int> forYou, art;
        std::optional<juce::Rectangle<int>> hero;
        std::vector<std::optional<juce::Rectangle<int>>> promos;
    };

    juce::String computeSignature() const;
    void addSection (const juce::String& title, const std::function<bool (const juce::String&)>& filter);
    void clearBuiltComponents();
    void refreshStrip();
    void refreshOffers();
    void refreshRows();
    void reportHeight();
    void startReveal();

    int contentWidth (int width) const;
    int tileColumns (int contentWidth) const;
    int tileCount() const;
    Columns layoutColumns (juce::Rectangle<int> area) const;
    void placeColumns (const Columns& columns);

    void openProduct (const juce::String& slug);
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    AppState& state;
    juce::String signature;
    Reveal reveal;
    StatusStrip strip;
    MarketingBanner banner;
    MegaCard panel { false };
    FeatureCard hero;
    DismissButton heroDismiss;
    Label forYou { "For you" };
    ArtCard art;
    DismissButton artDismiss;
    Label everyPlugin { "Every plugin" };
    std::vector<Section> sections;
    std::vector<std::unique_ptr<PromoCard>> promos;
    std::vector<std::unique_ptr<ProductTile>> tiles;
    bool heroShown = false, bannerShown = false, artShown = false;
    int lastHeight = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LibraryView)
};
} // namespace velm::ui
