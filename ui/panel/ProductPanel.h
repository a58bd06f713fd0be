#pragma once

#include "state/AppState.h"
#include "ui/cards/MegaCard.h"
#include "ui/cards/ProductRow.h"
#include "ui/widgets/FactItem.h"
#include "ui/widgets/FootLink.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/LinkItem.h"
#include "ui/widgets/Reveal.h"
#include "ui/widgets/VelmButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <vector>

namespace velm::ui
{
/** One product in detail, over the page area: a scrim that dims the page and one large card
    in three columns (the product with its actions, its plug-in formats on this computer, its
    newest release notes or fixed facts with links) above a footer with the platform line and
    "Close".

    While open it follows the state: a change that alters what the card is made of (library
    state, sign-in, the number of found formats or of release notes, the formats listed)
    rebuilds it and restarts the staggered entrance; any other change refreshes texts and
    buttons in place. It opens in 500 ms and closes in 280 ms, stepped on every vertical blank
    with the animation clock as time base; a product that leaves the catalogue closes it.
*/
class ProductPanel final : public juce::Component, private juce::ChangeListener
{
public:
    class Feature;

    explicit ProductPanel (AppState& state);
    ~ProductPanel() override;

    /** Shows the product of the slug with the card at this top margin, and starts opening. */
    void open (const juce::String& slug, int topMargin);

    /** Starts closing when a product is shown and no closing runs; a panel that has not shown
        anything yet closes at once.
    */
    void close();

    /** The product shown; empty while closed. */
    const juce::String& shownSlug() const noexcept { return slug; }

    bool isClosing() const noexcept { return closing; }

    /** 0..1: how far the panel has opened; the scrim and the card's transform follow it. */
    float appearAmount() const noexcept { return appear; }

    /** Builds the card's contents for the slug again and restarts the entrance; closes when
        the catalogue no longer lists the product.
    */
    void rebuild();

    /** Updates the texts, the buttons and the format rows without rebuilding. */
    void refresh();

    /** One step of the opening or closing animation; the vertical blank runs it. */
    void animate();

    MegaCard& getCard() noexcept { return card; }
    Feature& getHeader() noexcept { return *header; }
    VelmButton& getActionButton() noexcept { return actionButton; }
    VelmButton& getReinstallButton() noexcept { return reinstallButton; }
    VelmButton& getUninstallButton() noexcept { return uninstallButton; }
    VelmButton& getCloseButton() noexcept { return closeButton; }
    Label& getFormatsCaption() noexcept { return formatsCaption; }
    const std::vector<std::unique_ptr<ProductRow>>& getFormatRows() const noexcept { return formatRows; }
    /** nullptr until the first rebuild. */
    Label* getNotesCaption() noexcept { return notesCaption.get(); }
    const std::vector<std::unique_ptr<FactItem>>& getFacts() const noexcept { return facts; }
    const std::vector<std::unique_ptr<LinkItem>>& getLinks() const noexcept { return links; }
    /** nullptr until the first rebuild. */
    FootLink* getPlatformLine() noexcept { return platformLine.get(); }

    /** The staggered entrance of the card's parts, restarted by every rebuild. */
    Reveal& getEntrance() noexcept { return reveal; }

    /** The caption above the formats: it names this computer when the system tells its name. */
    static juce::String formatsCaptionText (const juce::String& computer);

    /** The folder part of a found format's path: the text before its last "/", "/" when
        that is the first character, or the whole path when it has no "/".
    */
    static juce::String folderOf (const juce::String& path);

    /** The row title of a plug-in format: "Audio Unit" for "AU", and so on. */
    static juce::String formatTitle (const juce::String& format);

    void paint (juce::Graphics& g) override;
    void resized() override;
    bool keyPressed (const juce::KeyPress& key) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    void finishClosing();
    juce::String computeSignature (const Product& product) const;
    void clearBuiltComponents();
    void buildFormatRows (const Product& product);
    void buildFacts (const Product& product);
    void buildLinks (const Product& product);
    void buildPlatformLine (const Product& product);
    void refreshFormatRows (const Product& product);
    void startEntrance();
    int contentHeight (int leftWidth, int rightWidth) const;
    bool hasButtonBar() const;
    void layOutButtonBar (juce::Rectangle<int> bar);

    void pressAction();
    void pressReinstall();
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;

    AppState& state;
    juce::String slug;
    juce::String signature;
    int topMargin = 84;
    double startMs = 0.0;
    bool closing = false;
    float appear = 0.0f;
    float cardAlpha = 1.0f;

    Reveal reveal;
    MegaCard card { true };
    std::unique_ptr<Feature> header;
    VelmButton actionButton { {}, VelmButton::Style::Primary };
    VelmButton uninstallButton { "Uninstall", VelmButton::Style::Secondary };
    VelmButton reinstallButton { "Reinstall", VelmButton::Style::Secondary };
    VelmButton closeButton { "Close", VelmButton::Style::Secondary };
    Label formatsCaption;
    std::vector<std::unique_ptr<ProductRow>> formatRows;
    std::unique_ptr<Label> notesCaption;
    std::vector<std::unique_ptr<FactItem>> facts;
    std::vector<std::unique_ptr<LinkItem>> links;
    std::unique_ptr<FootLink> platformLine;

    // Last, so that it stops calling back before anything it animates goes.
    juce::VBlankAttachment animation;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ProductPanel)
};
} // namespace velm::ui
