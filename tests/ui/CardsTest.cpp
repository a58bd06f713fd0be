/*
 * Tests the cards, rows, banners and buttons from which the library pages are put together.
 * Content is set directly on a component, then its layout, hit area or painted pixels are
 * examined; paint is called by hand, so no window is needed and child components stay out of the
 * picture. Components that depend on the library take it from a fixture, which also lets a test
 * place pictures in the image cache before painting. Text and colour are judged by counting pixels
 * within a tolerance, because smoothed edges blend colours.
 */
#include "site/SiteConstants.h"
#include "ui/ImageProbe.h"
#include "ui/LibraryFixture.h"
#include "ui/cards/ActionButton.h"
#include "ui/cards/ArtCard.h"
#include "ui/cards/FeatureCard.h"
#include "ui/cards/MarketingBanner.h"
#include "ui/cards/ProductRow.h"
#include "ui/cards/ProductTile.h"
#include "ui/cards/PromoCard.h"
#include "ui/cards/StatusChip.h"
#include "ui/cards/StatusStrip.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

namespace velm::ui::test
{
namespace
{
using Kind = ProductAction::Kind;
using Style = VelmButton::Style;

juce::String pictureUrl (const juce::String& name)
{
    return "https://" + site::siteHost() + "/pictures/" + name + ".png";
}

// Paints on an empty image, so alpha shows what the component itself drew. Children such as
// buttons are missing, since paint does not draw them.
juce::Image paintOnly (juce::Component& component)
{
    return paintedImage (component.getWidth(), component.getHeight(), [&] (juce::Graphics& g) { component.paint (g); });
}

/** The component's own painting over the window's background. */
juce::Image paintOnCanvas (juce::Component& component)
{
    return paintedImage (component.getWidth(), component.getHeight(),
                         [&] (juce::Graphics& g)
                         {
                             g.fillAll (Palette::canvas);
                             component.paint (g);
                         });
}

int countPixels (const juce::Image& image, juce::Rectangle<int> area, const std::function<bool (juce::Colour)>& matches)
{
    // Clipping to the image keeps the pixel reads inside it; an area wholly outside counts zero.
    area = area.getIntersection (image.getBounds());
    int count = 0;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            count += matches (image.getPixelAt (x, y)) ? 1 : 0;

    return count;
}

/** True when some opaque pixel of `area` is within a few steps of `colour`. */
bool showsColour (const juce::Image& image, juce::Colour colour, juce::Rectangle<int> area)
{
    return countPixels (image, area,
                        [colour] (juce::Colour pixel)
                        {
                            return pixel.getAlpha() == 0xff && std::abs (pixel.getRed() - colour.getRed()) < 4 &&
                                   std::abs (pixel.getGreen() - colour.getGreen()) < 4 &&
                                   std::abs (pixel.getBlue() - colour.getBlue()) < 4;
                        }) > 0;
}

/** Sienna and its blends: red far above blue. Ink and the canvas are nearly grey. */
bool isWarm (juce::Colour pixel)
{
    return (int) pixel.getRed() - (int) pixel.getBlue() > 80;
}

// Leaves out warm pixels, so accent-coloured text cannot count as dark text as well.
bool isDark (juce::Colour pixel)
{
    return pixel.getBrightness() < 0.45f && ! isWarm (pixel);
}
} // namespace

//==============================================================================
TEST (ApplyAction, StyleTextAndVisibilityFollowTheKind)
{
    struct Case
    {
        Kind kind;
        const char* label;
        bool emphasis;
        Style style;
        const char* text;
        bool visible;
    };

    // Emphasis settles the style for Buy alone: Install is primary and Repair secondary here
    // although both are emphasised, and Review is primary without it. ComingSoon has an empty
    // label and falls back to "Details"; None keeps its text but hides the button.
    const Case cases[] = {
        { Kind::Install, "Install", true, Style::Primary, "Install", true },
        { Kind::Update, "Update", true, Style::Primary, "Update", true },
        { Kind::SignInToInstall, "Sign in to install", false, Style::Primary, "Sign in to install", true },
        { Kind::Review, "Review", false, Style::Primary, "Review", true },
        { Kind::Buy, "Buy", true, Style::Primary, "Buy", true },
        { Kind::Buy, "Pre-order", false, Style::Secondary, "Pre-order", true },
        { Kind::Repair, "Repair", true, Style::Secondary, "Repair", true },
        { Kind::Installed, "Installed", false, Style::Secondary, "Installed", true },
        { Kind::ComingSoon, "", false, Style::Secondary, "Details", true },
        { Kind::None, "Not available", false, Style::Secondary, "Not available", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        // The button starts with the opposite style and another text, so a pass shows that
        // applyAction really set them.
        VelmButton button ("old", c.style == Style::Primary ? Style::Secondary : Style::Primary);
        ProductAction action;
        action.kind = c.kind;
        action.label = c.label;
        action.emphasis = c.emphasis;
        // Enabled for one kind only, so both values of the flag are seen to reach the button.
        action.enabled = c.kind == Kind::Install;
        applyAction (button, action);

        EXPECT_EQ (button.getStyle(), c.style);
        EXPECT_EQ (button.getButtonText(), c.text);
        EXPECT_EQ (button.isVisible(), c.visible);
        EXPECT_EQ (button.isEnabled(), c.kind == Kind::Install);
    }
}

TEST (ApplyAction, ProgressIsShownAndClearedAgain)
{
    VelmButton button ("", Style::Secondary);
    ProductAction downloading;
    downloading.kind = Kind::InProgress;
    downloading.label = "42%";
    downloading.progress = 0.42f;

    applyAction (button, downloading);
    EXPECT_FLOAT_EQ (button.getProgress(), 0.42f);

    // A default action carries no progress. The button must go back to a negative value, or a
    // reused button would keep showing the finished download's 42%.
    applyAction (button, ProductAction {});
    EXPECT_LT (button.getProgress(), 0.0f);
}

//==============================================================================
class StatusChipTest : public LibraryStateFixture
{
};

TEST_F (StatusChipTest, TextAndToneFromCatalogueStatusAndLibraryState)
{
    // The slugs name the situation under test. Prices are strings: "49.5" must become $49.50 and
    // "49" plain $49, while "0" reads Free and "0.00" reads $0, so the text of the price matters
    // and not just its numeric value.
    state.manifest = catalogue ({
        { "soon", "coming_soon" },
        { "preordered", "preorder" },
        { "preorder", "preorder" },
        { "tester", "beta", "0" },
        { "owned" },
        { "vantry" },
        { "whole", "released", "49" },
        { "cents", "released", "49.5" },
        { "public", "released", "0", false },
        { "account", "released", "0" },
        { "money", "released", "0.00" },
    });
    // Some entitlements are meant not to show: "soon" is owned but stays "Coming soon", and
    // "preorder" is owned but stays "Pre-order", because just a preorder entitlement makes it
    // "Pre-ordered".
    signIn ({ { "soon", "owned" },
              { "preordered", "preorder" },
              { "preorder", "owned" },
              { "tester", "beta" },
              { "owned", "owned" },
              { "vantry", "subscribed" } });

    struct Case
    {
        const char* slug;
        const char* text;
        int tone;
    };

    const Case cases[] = {
        { "soon", "Coming soon", StatusChip::outline },  { "preordered", "Pre-ordered", StatusChip::sienna },
        { "preorder", "Pre-order", StatusChip::accent }, { "tester", "Beta", StatusChip::sienna },
        { "owned", "Owned", StatusChip::sienna },        { "vantry", "Vantry", StatusChip::sienna },
        { "whole", "$49", StatusChip::accent },          { "cents", "$49.50", StatusChip::accent },
        { "public", "Free", StatusChip::muted },         { "account", "Free", StatusChip::muted },
        { "money", "$0", StatusChip::accent },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.slug);
        auto chip = statusChip (state, *state.manifest.find (c.slug));
        EXPECT_EQ (chip.text, c.text);
        EXPECT_EQ (chip.tone, c.tone);
    }

    // A product that is not in the catalogue and has default fields gets an empty text, not a
    // price.
    Product gone;
    gone.slug = "gone";
    EXPECT_EQ (statusChip (state, gone).text, "");
}

//==============================================================================
class ProductRowTest : public LibraryStateFixture
{
protected:
    ProductRow row { state.imageCache };
};

TEST_F (ProductRowTest, ShortButtonGetsEightyFourPixelsAtTheRightEnd)
{
    row.button().setButtonText ("Go");
    // Guards the premise: the text has to be narrower than 84 px, or the minimum width would not
    // be what is tested.
    ASSERT_LT (row.button().idealWidth(), 84);
    row.setBounds (0, 0, 400, 58);
    row.setContent ({ {}, {}, "Verb", "Version 1", {}, false, true });

    EXPECT_TRUE (row.button().isVisible());
    // The button ends 13 px before the right edge, so x is 303, and it is centred vertically: (58
    // - 30) / 2 = 14.
    EXPECT_EQ (row.button().getBounds(), juce::Rectangle<int> (400 - 84 - 13, 14, 84, 30));
    EXPECT_FALSE (row.chip().isVisible());
}

TEST_F (ProductRowTest, ChipShowsOnlyInPlaceOfTheButton)
{
    row.setBounds (0, 0, 400, 58);
    // The chip has text from the start, so its being hidden below is due to the button and not to
    // an empty chip.
    row.chip().setText ("Save 20 %");

    row.setContent ({ {}, {}, "Verb", "Version 1", {}, false, true });
    EXPECT_FALSE (row.chip().isVisible());

    // The last field asks for the button. With it false the chip takes the place, ending 11 px
    // before the right edge and centred on the 58 px row.
    row.setContent ({ {}, {}, "Verb", "Version 1", {}, false, false });
    EXPECT_FALSE (row.button().isVisible());
    ASSERT_TRUE (row.chip().isVisible());
    EXPECT_EQ (row.chip().getRight(), 400 - 11);
    EXPECT_EQ (row.chip().getBounds().getCentreY(), 29);

    // An empty chip is hidden even without a button. The text is set on the chip itself, so the
    // row is laid out again by hand to take notice.
    row.chip().setText ({});
    row.resized();
    EXPECT_FALSE (row.chip().isVisible());
}

TEST_F (ProductRowTest, OnlyUpdateReadyIsDrawnInTheAccentColour)
{
    row.setBounds (0, 0, 400, 58);
    const juce::Rectangle<int> statusArea (84, 33, 60, 16);

    // "Update ready soon" begins with the accented text but must stay dark, so the status has to
    // match as a whole.
    for (auto* status : { "Update ready", "Installing", "Update ready soon" })
    {
        SCOPED_TRACE (status);
        row.setContent ({ {}, {}, "Verb", {}, status, false, false });
        auto image = paintOnCanvas (row);
        auto accent = juce::String (status) == "Update ready";
        // More than ten pixels are required, so a few blended ones do not count as text. Both
        // checks together demand one colour and rule out the other.
        EXPECT_EQ (countPixels (image, statusArea, isWarm) > 10, accent);
        EXPECT_EQ (countPixels (image, statusArea, isDark) > 10, ! accent);
    }
}

//==============================================================================
class FeatureCardTest : public LibraryStateFixture
{
protected:
    FeatureCard card { state.imageCache };
};

TEST_F (FeatureCardTest, CollageDrawsAtMostThreePictures)
{
    // Pure colours far apart, so each picture can be recognised by its own colour wherever the
    // collage places it.
    const juce::Colour colours[] = { juce::Colour (0xffff0000), juce::Colour (0xff00ff00), juce::Colour (0xff0000ff),
                                     juce::Colour (0xffffff00), juce::Colour (0xffff00ff) };
    juce::StringArray urls;

    for (int i = 0; i < 5; ++i)
    {
        urls.add (pictureUrl ("collage-" + juce::String (i)));
        // The pictures are in the cache before the card asks for them, so one paint is enough.
        putPicture (urls[i], solid (colours[i], 160, 100));
    }

    for (auto count : { 2, 5 })
    {
        SCOPED_TRACE (count);
        FeatureCard::Content content;
        content.title = "Bundle";
        content.artUrls = juce::StringArray (urls.begin(), count);
        card.setContent (content);
        card.setSize (320, card.preferredHeight (320));
        auto image = paintOnly (card);

        // With two pictures, 0 and 1 must show; with five, 0 to 2 must show and 3 and 4 must not.
        for (int i = 0; i < 5; ++i)
            EXPECT_EQ (showsColour (image, colours[i], image.getBounds()), i < juce::jmin (count, 3))
                << "picture " << i;
    }
}

TEST_F (FeatureCardTest, LinkOnlyCardAnswersTheMouseOnlyAroundItsLink)
{
    FeatureCard::Content content;
    content.title = "Hero";
    content.linkLabel = "Learn more";
    content.linkOnly = true;
    card.setContent (content);
    card.setSize (320, 300);

    // The link row sits 36 px above the bottom, 18 more with a footnote.
    EXPECT_TRUE (card.hitTest (30, 300 - 30));
    EXPECT_FALSE (card.hitTest (30, 300 - 60));
    EXPECT_FALSE (card.hitTest (10, 300 - 30));
    EXPECT_FALSE (card.hitTest (300, 300 - 30));

    content.footnote = "Terms apply";
    card.setContent (content);
    // The footnote raises the row's start to y 246, so y 252 now hits while y 280 falls in the
    // footnote below it.
    EXPECT_FALSE (card.hitTest (30, 300 - 20));
    EXPECT_TRUE (card.hitTest (30, 300 - 48));

    // Without a link label there is no row to aim at, so linkOnly no longer limits the area and
    // the whole card answers.
    content.linkLabel = {};
    card.setContent (content);
    EXPECT_TRUE (card.hitTest (300, 20));
}

TEST_F (FeatureCardTest, PreferredHeightCountsArtTextValueAndFootnote)
{
    struct Case
    {
        const char* name;
        juce::String monogram;
        juce::StringArray art;
        juce::String value, footnote;
        int height;
    };

    // One line of title and of body at this width: 24 + 6 and 20 + 14.
    const Case cases[] = {
        { "text only", {}, {}, {}, {}, 20 + 22 + 30 + 34 + 18 + 24 },
        { "monogram, value and footnote", "DU", {}, "$49", "Terms", 100 + 22 + 30 + 34 + 30 + 18 + 18 + 24 },
        { "one picture", {}, { pictureUrl ("missing") }, {}, {}, 150 + 22 + 30 + 34 + 18 + 24 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        card.setContent ({ {}, "Hero", "Short body.", c.value, {}, "Go", c.footnote, c.art, c.monogram, false });
        EXPECT_EQ (card.preferredHeight (320), c.height);
    }
}

//==============================================================================
TEST_F (LibraryStateFixture, PromoCardLayoutAndHeightFollowItsPictures)
{
    // One card serves all cases, so setContent has to replace the earlier layout completely.
    PromoCard card (state.imageCache);

    struct Case
    {
        const char* name;
        PromoCard::Content content;
        PromoCard::Layout layout;
        int height;
    };

    const juce::String longTitle = "A title long enough to need a second line in the card";
    // The filled fields choose the layout: a list of pictures gives the bundle, a single picture
    // URL the picture layout, and neither gives text, even if the kind says "bundle". The expected
    // heights are 230, 74, 82 and 126.
    const Case cases[] = {
        { "bundle",
          { "bundle", "Bundle", "Mix", "Three for less", {}, {}, { pictureUrl ("a") }, false },
          PromoCard::Layout::bundle,
          20 + 17 + 193 },
        { "bundle without pictures",
          { "bundle", "Bundle", "Mix", "Three for less", {}, {}, {}, false },
          PromoCard::Layout::text,
          74 },
        { "two-line text", { "text", "News", longTitle, {}, {}, {}, {}, false }, PromoCard::Layout::text, 36 + 46 },
        { "picture",
          { "photo", "New", longTitle, "Body", "Go", pictureUrl ("b"), {}, false },
          PromoCard::Layout::picture,
          126 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        card.setContent (c.content);
        EXPECT_EQ (card.layout(), c.layout);
        EXPECT_EQ (card.preferredHeight (300), c.height);
    }
}

TEST_F (LibraryStateFixture, ArtCardShowsItsPictureOrAQuietPlaceholder)
{
    ArtCard card (state.imageCache);
    card.setSize (200, 160);
    const juce::Colour red (0xffd02020);

    card.setImageUrl (pictureUrl ("not-there"));
    auto waiting = paintOnly (card);
    EXPECT_FALSE (showsColour (waiting, red, waiting.getBounds()));
    // Painted on a transparent image, the placeholder's faint tint can be read directly as the
    // alpha of the centre pixel.
    EXPECT_EQ (waiting.getPixelAt (100, 80).getAlpha(), 0x0a);

    // The picture has twice the card's width and height, so it fills the card without a change of
    // shape. It is stored before the URL is set, and the centre is then checked for its colour.
    putPicture (pictureUrl ("poster"), solid (red, 400, 320));
    card.setImageUrl (pictureUrl ("poster"));
    auto shown = paintOnly (card);
    EXPECT_TRUE (showsColour (shown, red, { 90, 70, 20, 20 }));
}

//==============================================================================
TEST (MarketingBanner, ToneSetsTheSurfaceAndDismissibleTheCloseButton)
{
    MarketingBanner banner;
    banner.setSize (600, 46);

    banner.setContent ({ "Sale", "Open", "neutral", true });
    ASSERT_TRUE (banner.dismissButton().isVisible());
    // The 24 px button keeps 8 px to the right edge and is centred in the banner: (46 - 24) / 2 =
    // 11.
    EXPECT_EQ (banner.dismissButton().getBounds(), juce::Rectangle<int> (600 - 32, 11, 24, 24));
    auto neutral = paintOnCanvas (banner).getPixelAt (10, 23);

    banner.setContent ({ "Sale", "Open", "accent", false });
    EXPECT_FALSE (banner.dismissButton().isVisible());
    auto accent = paintOnCanvas (banner).getPixelAt (10, 23);

    // Over the canvas the neutral tone darkens it a little; the accent tone warms it.
    auto canvasWarmth = (int) Palette::canvas.getRed() - (int) Palette::canvas.getBlue();
    EXPECT_LT (neutral.getBrightness(), Palette::canvas.getBrightness());
    EXPECT_LE ((int) neutral.getRed() - (int) neutral.getBlue(), canvasWarmth);
    // The margin of 8 keeps a rounding difference from passing as a warm tone.
    EXPECT_GT ((int) accent.getRed() - (int) accent.getBlue(), canvasWarmth + 8);
}

TEST (StatusStrip, ButtonsSitAtTheRightEndTenPixelsApart)
{
    StatusStrip strip;
    // The text is set before the size, because the layout run by setSize takes the button widths
    // from their ideal widths.
    strip.leftButton().setButtonText ("Check for updates");
    strip.setSize (700, 58);

    auto right = strip.rightButton().getBounds();
    auto left = strip.leftButton().getBounds();
    EXPECT_EQ (right.getRight(), 700 - 12);
    EXPECT_EQ (right.getWidth(), strip.rightButton().idealWidth());
    EXPECT_EQ (left.getRight() + 10, right.getX());
    EXPECT_EQ (left.getWidth(), strip.leftButton().idealWidth());
    // Centred in the strip: (58 - 34) / 2 = 12.
    EXPECT_EQ (left.getY(), 12);
    EXPECT_EQ (right.getHeight(), 34);
}

//==============================================================================
class ProductTileTest : public LibraryStateFixture
{
};

TEST_F (ProductTileTest, ButtonOpensRatherThanActsForTheKindsThatShowAProduct)
{
    state.manifest = catalogue ({ { "installed" }, { "soon", "coming_soon" } });
    signIn ({ { "installed", "owned" } });
    // Entitlement and installation are both in place before the tile is built, since the tile's
    // button is read straight after construction.
    install ("installed", "1.0.0");

    ProductTile installed (state, "installed", 0);
    EXPECT_EQ (installed.button().getButtonText(), "Installed");
    EXPECT_TRUE (installed.button().isEnabled());

    // Coming soon without a product page has nothing to open: the action stays disabled.
    ProductTile soon (state, "soon", 1);
    EXPECT_EQ (soon.button().getButtonText(), "See what it does");
    EXPECT_FALSE (soon.button().isEnabled());
}

TEST_F (ProductTileTest, AProductThatLeftTheCatalogueIsNotPaintedAndKeepsItsButton)
{
    state.manifest = catalogue ({ { "verb" } });
    ProductTile tile (state, "verb", 0);
    tile.setSize (210, 348);
    // The tile has to paint something first, or the blank result after the product is gone would
    // prove nothing.
    ASSERT_FALSE (isBlank (paintOnly (tile)));
    auto text = tile.button().getButtonText();

    state.manifest = catalogue ({});
    // The tile knows its product by slug, so update must cope with a lookup that finds nothing:
    // painting stops, while the button keeps its last text and stays visible.
    tile.update();

    EXPECT_TRUE (isBlank (paintOnly (tile)));
    EXPECT_EQ (tile.button().getButtonText(), text);
    EXPECT_TRUE (tile.button().isVisible());
}

} // namespace velm::ui::test
