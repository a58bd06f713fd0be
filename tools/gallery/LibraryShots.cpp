// Pictures of the library page on the demo store, drawn off-screen (no display needed):
//   velm-library-shots FOLDER
// Starts the local store in this process, points a real state at it from a temporary home,
// and draws the page signed out and signed in with the demo account at the window's width
// and at narrow widths (990 is the page in the narrowest window), the lowest 430 px of the
// page's main panel at scale 2, and the cards, rows and tiles in their states.

#include "ShotSupport.h"
#include "site/SiteConstants.h"
#include "ui/cards/ArtCard.h"
#include "ui/cards/FeatureCard.h"
#include "ui/cards/MarketingBanner.h"
#include "ui/cards/ProductRow.h"
#include "ui/cards/ProductTile.h"
#include "ui/cards/PromoCard.h"
#include "ui/cards/StatusStrip.h"
#include "ui/library/LibraryView.h"
#include "ui/look/ArtworkDecoder.h"
#include "ui/look/Palette.h"
#include "ui/look/TextLayout.h"
#include "ui/widgets/AnimationClock.h"

namespace velm::ui
{
namespace
{
/** Frozen time, so that hover animations can be shown settled. */
class FrozenClock final
{
public:
    // The source captures this, so the object must stay where it was built for as long as anything
    // animates.
    FrozenClock()
    {
        setAnimationTimeSource ([this] { return now; });
    }
    // An empty function replaces the lambda before the object it points into is gone.
    ~FrozenClock() { setAnimationTimeSource ({}); }

    // Jumps a card to the end of its hover animation. The target is set first, then the time moves
    // on, then the timer is fired by hand because no message loop runs here. The cast is there
    // because timerCallback is public in juce::Timer.
    void hover (Clickable& card)
    {
        card.hoverAnimation().setTarget (1.0f);
        now += 1000.0;
        static_cast<juce::Timer&> (card.hoverAnimation()).timerCallback();
    }

private:
    double now = 0.0;
};

/** Every picture the page may show, so that drawing can wait until all have arrived. */
juce::StringArray picturesOf (AppState& state)
{
    juce::StringArray urls;

    for (auto& product : state.manifest.products)
        urls.add (product.imageUrl);

    auto& marketing = state.currentMarketing();
    urls.add (marketing.hero.image);
    urls.add (marketing.art.image);

    for (auto& card : marketing.cards)
    {
        urls.add (card.image);
        urls.addArray (card.images);
    }

    // A product or card without a picture adds an empty string above, which must not be fetched or
    // waited for.
    urls.removeEmptyStrings();
    return urls;
}

/** Draws once so that every picture is asked for, then waits for the fetches to end. */
void settlePictures (AppState& state, juce::Component& component)
{
    render (component, component.getLocalBounds(), 1.0f);
    awaitPictures (state, picturesOf (state));
}

// Works on the state as it is now, so run calls it once signed out and again after signing in,
// with the same view.
void drawPage (AppState& state, LibraryView& view, const juce::File& folder, const juce::String& name)
{
    for (auto width : { 1240, 990, 700 })
    {
        // This first height gives the whole page room in the first paint, since a part with no
        // area would not be painted and would not ask for its picture.
        view.setSize (width, view.preferredHeight (width));
        settlePictures (state, view);
        // The height is asked for again because content that arrived during the wait may have
        // changed it.
        view.setSize (width, view.preferredHeight (width));
        write (render (view, view.getLocalBounds(), 1.0f),
               folder.getChildFile (name + "-" + juce::String (width) + ".png"));
    }

    // The loop leaves the view at 700 wide, so the layout is set back before the panel is
    // measured.
    view.setSize (1240, view.preferredHeight (1240));
    auto panel = view.mainPanel().getBounds();
    // Moves only the top edge, and never above the panel. A panel from 200 to 1500 is cut to 1070
    // to 1500, while one from 200 to 500 is drawn whole, because 70 lies above its top.
    auto lowest = panel.withTop (juce::jmax (panel.getY(), panel.getBottom() - 430));
    write (render (view, lowest, 2.0f), folder.getChildFile (name + "-plugins.png"));
}

/** The cards, rows and tiles in their states, on one sheet. */
juce::Image drawCards (AppState& state)
{
    // Declared first so that it is destroyed last: the cards go while the frozen time is still in
    // force.
    FrozenClock clock;
    juce::Component sheet;
    sheet.setSize (1240, 1640);
    // Owns the parts, as the sheet only points to its children. It is declared after the sheet, so
    // the parts are destroyed first and detach themselves from a living parent.
    std::vector<std::unique_ptr<juce::Component>> parts;
    auto& marketing = state.currentMarketing();
    auto& cache = state.imageCache;

    // Takes over a part and puts it on the sheet. The returned reference stays good when the
    // vector grows, because only the pointers move and not the components.
    auto place = [&] (std::unique_ptr<juce::Component> part, juce::Rectangle<int> bounds) -> juce::Component&
    {
        part->setBounds (bounds);
        sheet.addAndMakeVisible (*part);
        parts.push_back (std::move (part));
        return *parts.back();
    };

    // The height follows from the content, so the content has to be set before preferredHeight is
    // asked. Hovering comes before place, which takes the card away.
    auto feature = [&] (FeatureCard::Content content, int x, int y, bool hovered)
    {
        auto card = std::make_unique<FeatureCard> (cache);
        card->setContent (content);
        auto height = card->preferredHeight (300);

        if (hovered)
            clock.hover (*card);

        place (std::move (card), { x, y, 300, height });
    };

    // The base for the other feature cards: each is a copy that changes only the fields it is
    // about.
    FeatureCard::Content single { "New for you",
                                  "Velm Tape is free with your account",
                                  "Warm saturation for every bus. Install it in one click.",
                                  {},
                                  {},
                                  "Install Velm Tape",
                                  "Free while you keep your account",
                                  { marketing.hero.image },
                                  {},
                                  false };
    feature (single, 20, 20, false);
    auto priced = single;
    priced.eyebrow = "Bundle";
    priced.title = "The mix bundle";
    priced.value = "$129";
    priced.valueNote = "save $48";
    priced.footnote = {};
    // Drops the hero picture copied from the base, so that the collage holds just the five
    // products below.
    priced.artUrls = {};

    for (auto* slug : { "velm-verb", "velm-comp", "velm-tape", "velm-keys", "velm-mod" })
        priced.artUrls.add (state.manifest.find (slug)->imageUrl);

    feature (priced, 330, 20, true);
    auto monogram = single;
    monogram.monogram = "DU";
    monogram.eyebrow = "Welcome";
    monogram.title = "Two pictures and a monogram";
    monogram.artUrls = { state.manifest.find ("velm-drift")->imageUrl, state.manifest.find ("velm-grain")->imageUrl };
    monogram.linkOnly = true;
    feature (monogram, 640, 20, false);
    // Copied from the monogram card, so it keeps that card's two pictures, eyebrow and linkOnly.
    auto collageOfTwo = monogram;
    collageOfTwo.monogram = {};
    collageOfTwo.title = "Two pictures";
    feature (collageOfTwo, 950, 20, false);

    auto promoY = 480;
    auto promoX = 20;

    // Each card is drawn plain with its hovered twin below it, in columns that start under the
    // feature cards.
    for (auto& card : marketing.cards)
    {
        for (auto hovered : { false, true })
        {
            auto promo = std::make_unique<PromoCard> (cache);
            promo->setContent (
                { card.kind, card.kicker, card.title, card.text, card.cta, card.image, card.images, false });
            auto height = promo->preferredHeight (300);

            if (hovered)
                clock.hover (*promo);

            place (std::move (promo), { promoX, promoY, 300, height });
            promoY += height + 10;
        }

        // Checked after both states, so a pair is never split between columns. With cards 210
        // high, the first pair takes promoY from 480 to 920 and the next card starts at the top of
        // a new column, 310 further right.
        if (promoY > 900)
        {
            promoY = 480;
            promoX += 310;
        }
    }

    auto artCard = std::make_unique<ArtCard> (cache);
    artCard->setImageUrl ("https://" + site::siteHost() + "/missing.png");
    place (std::move (artCard), { 950, 480, 260, 200 });
    // The pointer was emptied by the move into place, so the second card needs a new object.
    artCard = std::make_unique<ArtCard> (cache);
    artCard->setImageUrl (marketing.art.image);
    clock.hover (*artCard);
    place (std::move (artCard), { 950, 690, 260, 166 });

    // Four banners, 46 high at steps of 54, fill 1000 to 1208 and end above the rows at 1240.
    auto bannerY = 1000;

    for (auto* tone : { "neutral", "accent" })
        for (auto dismissible : { true, false })
        {
            auto banner = std::make_unique<MarketingBanner>();
            banner->setContent ({ "Winter sale: 30 % off Velm Comp until Sunday.", "Open", tone, dismissible });
            place (std::move (banner), { 20, bannerY, 600, 46 });
            bannerY += 54;
        }

    auto strip = std::make_unique<StatusStrip>();
    strip->setTitle ("Welcome back, Demo User");
    strip->setSubtitle ("1 update ready");
    strip->leftButton().setButtonText ("Check for updates");
    auto& placedStrip = place (std::move (strip), { 640, 1000, 580, 58 });
    // place sets the bounds before the strip has a parent. This repeats the layout now that it is
    // on the sheet.
    placedStrip.resized();

    // The button and chip texts are kept beside the content because they are set on the row's own
    // child components, not through setContent.
    struct RowCase
    {
        ProductRow::Content content;
        juce::String button, chip;
    };

    auto verb = state.manifest.find ("velm-verb")->imageUrl;
    const RowCase rows[] = {
        { { verb, {}, "Velm Verb", "1.4.1 to 1.4.2", "Update ready", false, true }, "Update", {} },
        { { verb, {}, "Velm Verb", "Version 1.4.2", {}, false, false }, {}, "Save 20 %" },
        { { {}, "VK", "Velm Keys", "Version 1.2.0", "Vantry", false, true }, "Install", {} },
        { { verb, {}, "velm-lab-0.9.0", "Downloading", "42%", true, false }, {}, {} },
    };
    auto rowY = 1240;

    for (auto& row : rows)
    {
        // The plain row stands at the left and its hovered twin beside it on the same line.
        for (auto hovered : { false, true })
        {
            auto part = std::make_unique<ProductRow> (cache);
            // The texts are set before place gives the row its bounds, so the layout done there
            // already knows them.
            part->button().setButtonText (row.button);
            part->chip().setText (row.chip);
            part->setContent (row.content);

            if (hovered)
                clock.hover (*part);

            place (std::move (part), { hovered ? 330 : 20, rowY, 300, 58 });
        }

        rowY += 64;
    }

    auto tileX = 640;

    for (auto* slug : { "velm-comp", "velm-grain", "velm-lab" })
    {
        auto tile = std::make_unique<ProductTile> (state, slug, 4);

        // Compared as a juce::String, because == on two char pointers would compare addresses.
        if (juce::String (slug) == "velm-comp")
        {
            tile->setRecommendation ("Goes well with Velm Verb");
            clock.hover (*tile);
        }

        place (std::move (tile), { tileX, 1100, 190, 348 });
        tileX += 200;
    }

    // Done once, after every part is on the sheet, so that one paint asks for all their pictures.
    // Timers may fire during the wait, but the frozen time does not move, so the hovers stay
    // settled.
    settlePictures (state, sheet);
    return render (sheet, sheet.getLocalBounds(), 1.0f);
}

int run (const juce::File& folder)
{
    AppState state;
    // Set before the first refresh, so that the decoder is in place before any picture is asked
    // for.
    state.imageCache.setDecoder (artworkDecoder());
    refreshAndWait (state);
    LibraryView view (state);
    drawPage (state, view, folder, "signed-out");

    signInAsDemoUser (state);
    // Lets messages queued by the sign-in reach the view before it is measured and drawn again.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
    drawPage (state, view, folder, "signed-in");

    return write (drawCards (state), folder.getChildFile ("cards.png")) ? 0 : 1;
}
} // namespace
} // namespace velm::ui

// The exit code is 2 for a wrong number of arguments, 1 if the store does not start, and otherwise
// what run returns.
int main (int argc, char** argv)
{
    return velm::ui::runShotTool (argc, argv, "velm-library-shots", velm::ui::run);
}
