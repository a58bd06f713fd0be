/*
 * Paints the header block of the product panel and works out how tall that block has to be. The
 * block stores just a slug: each paint looks the product up in the manifest, moves a cursor down
 * through artwork, category, name and summary, and ends with a value line chosen from the product
 * and its library state. preferredHeight() adds up the same steps without drawing, so a changed
 * gap or line height has to be changed in both. Nothing here listens to the state, so the owner
 * has to repaint the block when the state changes.
 */
#include "ui/panel/ProductPanelFeature.h"

#include "ui/cards/ProductTile.h"
#include "ui/look/ArtworkDecoder.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/look/Surfaces.h"
#include "ui/look/TextLayout.h"

#include <cmath>

namespace velm::ui
{
namespace
{
constexpr float margin = 20.0f;
constexpr float nameLineHeight = 27.0f;
constexpr float summaryLineHeight = 20.0f;
constexpr int nameLines = 2;
constexpr int summaryLines = 4;

juce::Font nameFont()
{
    return uiFont (24.0f, FontWeight::ExtraBold, -0.02f);
}

juce::Font summaryFont()
{
    return uiFont (13.5f, FontWeight::Regular, 0.0f);
}

juce::Font valueFont()
{
    return uiFont (24.0f, FontWeight::ExtraBold, -0.02f);
}

juce::Font noteFont()
{
    return uiFont (12.5f, FontWeight::SemiBold, 0.0f);
}

/** The price as a figure: two decimals when the text has a decimal point, otherwise the
    number as it reads (49 stays 49).
*/
juce::String priceFigure (const juce::String& price)
{
    // "49.5" becomes "49.50" through the branch below, while "49" has no point and goes on to
    // print as a whole number.
    auto value = price.getDoubleValue();

    if (price.containsChar ('.'))
        return juce::String (value, 2);

    // The bound keeps the cast within the range of int64; larger or fractional values fall through
    // to the plain conversion.
    if (value == std::floor (value) && std::abs (value) < 1.0e15)
        return juce::String ((juce::int64) value);

    return juce::String (value);
}

juce::String arrives (const Product& product)
{
    auto launch = launchLabel (product);
    return launch.isNotEmpty() ? "Arrives " + launch : juce::String();
}
} // namespace

ProductPanel::Feature::Feature (AppState& appState) : state (appState) {}

void ProductPanel::Feature::setSlug (const juce::String& newSlug)
{
    slug = newSlug;
    repaint();
}

// The library state is tested before the product's status, so a beta product that is still
// "coming_soon" shows "Beta". The price comes last, once no state or status has claimed the line.
// A price of "49" with a regular price of "79" gives "$49" and "$79 regular price".
ProductPanel::Feature::ValueLine ProductPanel::Feature::valueLineFor (const Product& product,
                                                                      const juce::String& libraryState)
{
    if (libraryState == "subscribed")
        return { "Vantry", "Included while your membership is active" };

    if (libraryState == "beta")
        return { "Beta", "For testers" };

    if (libraryState == "free_public")
        return { "Free", "Nothing else needed, not even an account" };

    if (libraryState == "free_account")
        return { "Free", "With your account" };

    if (product.status == "coming_soon")
    {
        auto launch = launchLabel (product);
        return { "Coming soon", launch.isNotEmpty() ? launch : juce::String ("Not on pre-order yet") };
    }

    if (product.status == "preorder")
    {
        if (libraryState == "preorder")
            return { "Pre-ordered", arrives (product) };

        return { "$" + product.price, arrives (product) };
    }

    if (product.price.isEmpty())
        return {};

    juce::String note;

    if (product.regularPrice.isNotEmpty() && product.regularPrice != product.price)
        note = "$" + product.regularPrice + " regular price";

    return { "$" + priceFigure (product.price), note };
}

int ProductPanel::Feature::preferredHeight (const Product* product, int width)
{
    // An unlisted product gets the height of one name line and three summary lines, 377 in all.
    if (product == nullptr)
        return 290 + 27 + 60;

    auto textWidth = (float) (width - 40);
    auto names = wrapLines (product->name, textWidth, nameFont(), nameLines).size();
    auto summaries = wrapLines (product->summary, textWidth, summaryFont(), summaryLines).size();
    // 290 is what paint() uses besides the wrapped text: 18 + 170 + 16 + 16 + 6 above the name, 6
    // and 10 after the two texts, 30 for the value row and 18 below. Two name lines and three
    // summary lines give 290 + 54 + 60 = 404.
    return 290 + 27 * names + 20 * summaries;
}

void ProductPanel::Feature::paint (juce::Graphics& g)
{
    auto w = (float) getWidth();
    auto h = (float) getHeight();
    paintRaisedSurface (g, getLocalBounds().toFloat(), 0.0f);

    auto* product = state.manifest.find (slug);

    if (product == nullptr)
        return;

    auto width = juce::jmax (w - 2.0f * margin, 0.0f);
    auto bottom = h - 18.0f;
    auto y = 18.0f;
    // Height left above the bottom padding. Parts are cut to it, so a block that is too short
    // loses its lower parts first; the fixed gaps after the texts may push y past the bottom,
    // which reads as 0 here.
    auto rest = [&]
    {
        return juce::jmax (bottom - y, 0.0f);
    };

    auto artHeight = juce::jmin (rest(), 170.0f);
    paintArtWell (g, { margin, y, width, artHeight }, artwork (state.imageCache, product->imageUrl), 1.0f);
    y += artHeight;
    y += juce::jmin (rest(), 16.0f);

    auto eyebrowHeight = juce::jmin (rest(), 16.0f);
    paintEyebrow (g, ProductTile::categoryLabel (product->category), { margin, y, width, eyebrowHeight },
                  Palette::sienna);
    y += eyebrowHeight;
    y += juce::jmin (rest(), 6.0f);

    y += drawWrapped (g, product->name, { margin, y, width, rest() }, nameFont(), Palette::inkStrong, nameLines,
                      nameLineHeight);
    y += 6.0f;
    y += drawWrapped (g, product->summary, { margin, y, width, rest() }, summaryFont(),
                      Palette::ink.withAlpha ((juce::uint8) 0xbd), summaryLines, summaryLineHeight);
    y += 10.0f;

    auto line = valueLineFor (*product, state.ownership (*product));

    if (line.value.isEmpty())
        return;

    auto rowHeight = juce::jmin (rest(), 30.0f);
    // The 2 px of slack keep rounding from clipping the last glyph, as this text is drawn without
    // an ellipsis.
    auto valueWidth = juce::jmin (textWidth (valueFont(), line.value) + 2.0f, width);
    g.setFont (valueFont());
    g.setColour (Palette::inkStrong);
    g.drawText (line.value, juce::Rectangle<float> (margin, y, valueWidth, rowHeight), juce::Justification::bottomLeft,
                false);

    auto noteX = margin + valueWidth + 10.0f;
    g.setFont (noteFont());
    g.setColour (Palette::sienna);
    // The note ends 4 px above the bottom of the row, which lifts its smaller text towards the
    // baseline of the large figure. It takes the width left over and is shortened with an
    // ellipsis.
    g.drawText (line.note,
                juce::Rectangle<float> (noteX, y, juce::jmax (margin + width - noteX, 0.0f),
                                        juce::jmax (rowHeight - 4.0f, 0.0f)),
                juce::Justification::bottomLeft, true);
}
} // namespace velm::ui
