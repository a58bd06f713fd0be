/*
 * Draws an offer or information card as one column: art, eyebrow, title, body and value run
 * downwards from the top, while link and footnote are anchored to the bottom. paint() carries a
 * `y` through the upper parts and paintArt() advances it by reference. Nothing is shared but the
 * content, so preferredHeight() and hitTest() repeat the drawing's measures as plain numbers; a
 * changed size or gap in the painting has to be repeated there.
 */
#include "ui/cards/FeatureCard.h"

#include "ui/cards/CardPictures.h"
#include "ui/look/ArtworkDecoder.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/look/Surfaces.h"
#include "ui/look/TextLayout.h"

namespace velm::ui
{
namespace
{
// The right side keeps the same inset, which is why the column is the width less 44 throughout.
constexpr float left = 22.0f;

juce::Font titleFont()
{
    return uiFont (21.0f, FontWeight::ExtraBold, -0.02f);
}
juce::Font bodyFont()
{
    return uiFont (13.5f, FontWeight::Regular, 0.0f);
}
juce::Font linkFont()
{
    return uiFont (12.0f, FontWeight::ExtraBold, 0.12f);
}

/** Where each picture of the collage sits: share of the column for x and width, drop from
    the area's top (the last one sits on the area's bottom), and its slide on hover.
*/
struct CollageSlot
{
    float xShare, topDrop, widthShare, hoverDx, hoverDy;
    bool bottomAligned;
};

// The first two slots split the column side by side and the third is centred, 0.22 + 0.56 + 0.22 =
// 1. It is painted last and so lies over the others.
constexpr CollageSlot collage[] = {
    { 0.0f, 0.0f, 0.52f, -4.0f, -3.0f, false },
    { 0.52f, 12.0f, 0.48f, 4.0f, -3.0f, false },
    { 0.22f, 0.0f, 0.56f, 0.0f, -5.0f, true },
};
} // namespace

FeatureCard::FeatureCard (ImageCache& imageCache) : Clickable (0.3f), images (imageCache) {}

void FeatureCard::setContent (const Content& newContent)
{
    // Only repaints. A caller that sizes the card by preferredHeight() has to lay it out again
    // when the texts change.
    content = newContent;
    repaint();
}

int FeatureCard::preferredHeight (int width) const
{
    // The top inset of 20 plus the art: 64 + 16 for a monogram makes 100, 118 + 12 for pictures
    // makes 150. A monogram wins over pictures, as in paintArt().
    float y = content.monogram.isNotEmpty() ? 100.0f : (! content.artUrls.isEmpty() ? 150.0f : 20.0f);
    y += 22.0f;

    auto column = (float) width - 44.0f;
    // With a monogram, a one-line title, two body lines, a value and no footnote the sum is 100 +
    // 22 + 30 + 54 + 30 + 18 + 24 = 278.
    y += (float) wrapLines (content.title, column, titleFont(), 2).size() * 24.0f + 6.0f;
    y += (float) wrapLines (content.body, column, bodyFont(), 5).size() * 20.0f + 14.0f;

    if (content.value.isNotEmpty())
        y += 30.0f;

    y += 18.0f;

    if (content.footnote.isNotEmpty())
        y += 18.0f;

    y += 24.0f;
    return (int) std::ceil (y);
}

bool FeatureCard::hitTest (int x, int y)
{
    // The whole card is clickable unless it is marked as link-only and has a link to click.
    if (! content.linkOnly || content.linkLabel.isEmpty())
        return Clickable::hitTest (x, y);

    // Follows the link row up from the bottom edge. At a height of 400 without a footnote, `c` is
    // 364 and the rows from 358 to 387 react, a little more than the 18 px the link is drawn in. A
    // footnote moves this up by its 18 px.
    auto c = juce::jmax (getHeight() - 36 - (content.footnote.isNotEmpty() ? 18 : 0), 0);
    auto m = juce::jmin (c, 18);
    auto linkWidth = textWidth (linkFont(), content.linkLabel.toUpperCase());

    return x > 13 && (float) x < linkWidth + 54.0f && y >= c + 12 - m && y < c + 24;
}

void FeatureCard::paintArt (juce::Graphics& g, float& y, float bottom, float a)
{
    auto column = juce::jmax ((float) getWidth() - 44.0f, 0.0f);
    // Reads `y` afresh at each call, so the space left shrinks as parts are placed and ends at 0.
    auto rest = [&]
    {
        return juce::jmax (bottom - y, 0.0f);
    };

    if (content.monogram.isNotEmpty())
    {
        auto size = juce::jmin (column, 64.0f);
        auto height = juce::jmin (rest(), 64.0f);
        paintAmberDisc (g, { left, y, size, height }, content.monogram);
        y += height;
        y += juce::jmin (rest(), 16.0f);
        return;
    }

    if (content.artUrls.isEmpty())
        return;

    auto areaHeight = juce::jmin (rest(), 118.0f);
    auto areaBottom = y + areaHeight;

    if (content.artUrls.size() == 1)
    {
        auto image = artwork (images, content.artUrls[0]);

        if (image.isValid())
        {
            // Fits the height first and the width only if needed. A 400 x 200 picture in an area
            // of 118 would be 236 wide; in a column of 200 the scale drops to 0.5 and it becomes
            // 200 x 100.
            auto scale = areaHeight / (float) image.getHeight();

            if ((float) image.getWidth() * scale > column)
                scale = column / (float) image.getWidth();

            auto w = (float) image.getWidth() * scale;
            auto h = (float) image.getHeight() * scale;
            paintCollagePicture (g, image, { left + (column - w) / 2.0f, areaBottom - h - 4.0f * a, w, h }, 5.0f, 6.0f,
                                 true);
        }
    }
    else
    {
        for (int i = 0; i < juce::jmin (content.artUrls.size(), 3); ++i)
        {
            auto image = artwork (images, content.artUrls[i]);

            if (! image.isValid())
                continue;

            // Tall pictures are narrowed to fit the area, so that none reaches over the text
            // or out of the card.
            auto& slot = collage[i];
            auto aspect = (float) image.getHeight() / (float) image.getWidth();
            auto room = juce::jmax (areaHeight - (slot.bottomAligned ? 0.0f : slot.topDrop), 0.0f);
            // Takes the narrower of the slot's share and the width at which the picture is as tall
            // as its room. In a column of 300 the first slot offers 156, but a picture 1.5 times
            // as tall as wide gets 118 / 1.5, about 79.
            auto w = juce::jmin (column * slot.widthShare, room / aspect);
            auto h = w * aspect;
            auto top = slot.bottomAligned ? areaBottom - h : y + slot.topDrop;
            paintCollagePicture (g, image,
                                 { left + column * slot.xShare + a * slot.hoverDx, top + a * slot.hoverDy, w, h }, 5.0f,
                                 6.0f, i == 2);
        }
    }

    // The full area is used up even while pictures are missing, so the text does not jump when
    // they arrive.
    y = areaBottom;
    y += juce::jmin (rest(), 12.0f);
}

void FeatureCard::paint (juce::Graphics& g)
{
    auto a = hoverAmount();
    auto w = (float) getWidth();
    auto h = (float) getHeight();
    paintRaisedSurface (g, { 2.0f, 3.5f - 3.0f * a, juce::jmax (w - 4.0f, 0.0f), juce::jmax (h - 4.0f, 0.0f) }, a);

    auto column = juce::jmax (w - 44.0f, 0.0f);
    // The hover lift goes into both `y` and `bottom`, so the contents rise by the same 3 px as the
    // surface behind them.
    auto y = 21.5f - 3.0f * a;
    auto bottom = y + juce::jmax (h - 40.0f, 0.0f);
    auto rest = [&]
    {
        return juce::jmax (bottom - y, 0.0f);
    };

    paintArt (g, y, bottom, a);

    auto eyebrowHeight = juce::jmin (rest(), 16.0f);
    paintEyebrow (g, content.eyebrow, { left, y, column, eyebrowHeight }, Palette::sienna);
    y += eyebrowHeight;
    y += juce::jmin (rest(), 6.0f);

    // The title moves the body down by the height drawWrapped returns, so a one-line title leaves
    // no empty second line.
    y += drawWrapped (g, content.title, { left, y, column, 48.0f }, titleFont(), Palette::inkStrong, 2, 24.0f) + 6.0f;
    y += drawWrapped (g, content.body, { left, y, column, 100.0f }, bodyFont(),
                      Palette::ink.withAlpha ((juce::uint8) 0xbd), 5, 20.0f);

    if (content.value.isNotEmpty())
    {
        y += 8.0f;
        auto lineHeight = juce::jmin (rest(), 30.0f);
        auto valueFont = uiFont (24.0f, FontWeight::ExtraBold, -0.02f);
        g.setFont (valueFont);
        g.setColour (Palette::inkStrong);
        g.drawText (content.value, juce::Rectangle<float> (left, y, column, lineHeight),
                    juce::Justification::bottomLeft, false);

        // The note starts 10 px after the measured value and gets what is left of the column, down
        // to 0; it is shortened with an ellipsis, the value is not.
        auto noteX = left + textWidth (valueFont, content.value) + 10.0f;
        g.setFont (uiFont (12.5f, FontWeight::SemiBold, 0.0f));
        g.setColour (Palette::sienna);
        g.drawText (content.valueNote,
                    juce::Rectangle<float> (noteX, y, juce::jmax (left + column - noteX, 0.0f),
                                            juce::jmax (lineHeight - 4.0f, 0.0f)),
                    juce::Justification::bottomLeft, true);
    }

    auto footRow = content.footnote.isNotEmpty() ? 18.0f : 0.0f;

    if (content.linkLabel.isNotEmpty())
    {
        // Measured from the bottom, so links line up across cards of equal height however long
        // their texts are.
        juce::Rectangle<float> row (left, bottom - footRow - 18.0f, column, 18.0f);
        auto label = content.linkLabel.toUpperCase();
        auto font = linkFont();
        g.setFont (font);
        g.setColour (Palette::sienna);
        g.drawText (label, row, juce::Justification::bottomLeft, false);
        // The arrow's distance from the label grows from 6 to 11 px on hover.
        g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x92")),
                    row.withTrimmedLeft (textWidth (font, label) + 6.0f + 5.0f * a), juce::Justification::bottomLeft,
                    false);
    }

    if (content.footnote.isNotEmpty())
    {
        g.setFont (monoFont (9.5f, 0.08f));
        g.setColour (Palette::ink.withAlpha ((juce::uint8) 0x80));
        g.drawText (content.footnote.toUpperCase(), juce::Rectangle<float> (left, bottom - 18.0f, column, 18.0f),
                    juce::Justification::bottomLeft, true);
    }
}
} // namespace velm::ui
