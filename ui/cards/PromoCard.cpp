/*
 * Draws an offer in a shape that layout() derives from the content on each call, so no layout
 * state can go stale. preferredHeight() and paint() both branch on that result and have to agree:
 * the line heights and fixed sums in the first mirror the steps the paint methods take down the
 * column. paint() draws the card and its border, then hands the padded column to the method for
 * the shape. The hover amount moves card and column together, and the arrows slide a little
 * further.
 */
#include "ui/cards/PromoCard.h"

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
// The fonts in these helpers serve both measuring and drawing; changing one in a single place
// would make the wrapped line count differ from the height asked for.
juce::Font bundleTitleFont()
{
    return uiFont (16.0f, FontWeight::ExtraBold, -0.01f);
}
juce::Font bundleBodyFont()
{
    return uiFont (12.5f, FontWeight::Regular, 0.0f);
}
juce::Font titleFont()
{
    return uiFont (14.0f, FontWeight::Bold, 0.0f);
}

juce::Colour titleColour (float hover)
{
    return Palette::inkStrong.interpolatedWith (Palette::sienna, hover);
}

/** Where each picture of the bundle collage sits: share of the column for x and width and
    drop from the area's top; the last one sits on the area's bottom.
*/
struct BundleSlot
{
    // The shares are fractions of the column's width. topDrop has no effect on a slot that is
    // bottomAligned.
    float xShare, topDrop, widthShare;
    bool bottomAligned;
};

constexpr BundleSlot bundleSlots[] = {
    { 0.0f, 0.0f, 0.52f, false },
    { 0.48f, 8.0f, 0.52f, false },
    { 0.2f, 0.0f, 0.6f, true },
};
} // namespace

PromoCard::PromoCard (ImageCache& imageCache) : Clickable (0.25f), images (imageCache) {}

void PromoCard::setContent (const Content& newContent)
{
    content = newContent;
    // New content can change the layout and the line count, so an owner that sizes the card by
    // preferredHeight() has to ask again.
    repaint();
}

PromoCard::Layout PromoCard::layout() const
{
    // A bundle without pictures falls through and is treated like any other kind: a picture if
    // imageUrl is set, otherwise text.
    if (content.kind == "bundle" && ! content.imageUrls.isEmpty())
        return Layout::bundle;

    return content.imageUrl.isNotEmpty() ? Layout::picture : Layout::text;
}

int PromoCard::preferredHeight (int width) const
{
    auto b = (float) width - 29.0f;

    switch (layout())
    {
        case Layout::bundle:
        {
            auto title = (float) wrapLines (content.title, b, bundleTitleFont(), 2).size() * 20.0f;
            auto body = (float) wrapLines (content.body, b, bundleBodyFont(), 2).size() * 17.0f;
            // The 193 covers 34 px outside the column, the 96 px collage, gaps and eyebrow of 12 +
            // 14 + 5 + 4, the 18 px call to action and 10 px above it. Two lines each of title and
            // body give 40 + 34 + 193 = 267.
            return (int) std::ceil (title + body + 193.0f);
        }

        case Layout::picture:
            // Needs no measuring: paintPicture fits the body to the space, and this height leaves
            // room for two lines.
            return 126;

        case Layout::text:
            break;
    }

    auto lines = (float) wrapLines (content.title, b - 18.0f, titleFont(), 2).size() * 18.0f;
    // One title line gives 18 + 46 = 64, which is raised to 74; two give 82.
    return juce::jmax ((int) std::ceil (lines + 46.0f), 74);
}

void PromoCard::paint (juce::Graphics& g)
{
    auto a = hoverAmount();
    auto w = (float) getWidth();
    auto h = (float) getHeight();
    // The card is 4 px shorter than the component, so its 2 px rise stays inside the bounds: 3 to
    // h - 1 at rest, 1 to h - 3 when hovered.
    juce::Rectangle<float> card (1.0f, 3.0f - 2.0f * a, juce::jmax (w - 2.0f, 0.0f), juce::jmax (h - 4.0f, 0.0f));
    juce::Rectangle<float> column (15.0f, 15.0f - 2.0f * a, juce::jmax (w - 2.0f - 28.0f, 0.0f),
                                   juce::jmax (h - 4.0f - 24.0f - 6.0f, 0.0f));
    auto shape = layout();

    // Both branches end by setting the border colour, which the outline drawn after them relies
    // on.
    if (shape == Layout::bundle)
    {
        g.setColour (withClampedAlpha (Palette::sienna, 0.06f + 0.04f * a));
        g.fillRoundedRectangle (card, 12.0f);
        g.setColour (Palette::sienna.withAlpha ((juce::uint8) 0x59)
                         .interpolatedWith (Palette::sienna.withAlpha ((juce::uint8) 0x99), a));
    }
    else
    {
        g.setColour (withClampedAlpha (Palette::inkStrong, 0.03f + 0.03f * a));
        g.fillRoundedRectangle (card, 12.0f);
        g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x1a)
                         .interpolatedWith (Palette::sienna.withAlpha ((juce::uint8) 0x99), a));
    }

    g.drawRoundedRectangle (card.reduced (0.5f), 12.0f, 1.0f);

    switch (shape)
    {
        case Layout::bundle:
            paintBundle (g, column, a);
            break;
        case Layout::picture:
            paintPicture (g, column, a);
            break;
        case Layout::text:
            paintText (g, column, a);
            break;
    }
}

void PromoCard::paintBundle (juce::Graphics& g, juce::Rectangle<float> column, float a)
{
    auto y = column.getY();
    auto bottom = column.getBottom();
    auto rest = [&]
    {
        return juce::jmax (bottom - y, 0.0f);
    };
    auto areaHeight = juce::jmin (rest(), 96.0f);
    auto areaBottom = y + areaHeight;

    for (int i = 0; i < juce::jmin (content.imageUrls.size(), 3); ++i)
    {
        auto image = artwork (images, content.imageUrls[i]);

        // A picture that is not available is skipped but its slot stays empty, so the others do
        // not move when it arrives. An invalid image also has no width, and the aspect below
        // divides by it.
        if (! image.isValid())
            continue;

        auto& slot = bundleSlots[i];
        auto aspect = (float) image.getHeight() / (float) image.getWidth();
        auto room = juce::jmax (areaHeight - (slot.bottomAligned ? 0.0f : slot.topDrop), 0.0f);
        // The width is the slot's share unless the picture would then be too tall. In a 240 px
        // column the second slot allows 124.8 px, but a square picture is held to the 88 px left
        // under its 8 px drop.
        auto pictureWidth = juce::jmin (column.getWidth() * slot.widthShare, room / aspect);
        auto pictureHeight = pictureWidth * aspect;
        // The bottom picture lifts by up to 3 px on top of the card's own rise.
        auto top = slot.bottomAligned ? areaBottom - pictureHeight - 3.0f * a : y + slot.topDrop;
        paintCollagePicture (g, image,
                             { column.getX() + column.getWidth() * slot.xShare, top, pictureWidth, pictureHeight },
                             4.0f, 5.0f, i == 2);
    }

    y = areaBottom;
    y += juce::jmin (rest(), 12.0f);
    paintEyebrow (g, content.eyebrow, { column.getX(), y, column.getWidth(), 14.0f }, Palette::sienna);
    y += 14.0f;
    y += juce::jmin (rest(), 5.0f);
    y += drawWrapped (g, content.title, { column.getX(), y, column.getWidth(), 40.0f }, bundleTitleFont(),
                      Palette::inkStrong, 2, 20.0f);
    y += 4.0f;
    drawWrapped (g, content.body, { column.getX(), y, column.getWidth(), 34.0f }, bundleBodyFont(),
                 Palette::ink.withAlpha ((juce::uint8) 0xb2), 2, 17.0f);

    // Anchored to the column's bottom instead of following y, so a short body does not pull it up.
    paintCallToAction (g, column.withTop (bottom - 18.0f), a);
}

void PromoCard::paintPicture (juce::Graphics& g, juce::Rectangle<float> column, float a)
{
    juce::Rectangle<float> thumbnail (column.getX(), column.getCentreY() - 30.0f, 92.0f, 60.0f);
    paintCoverImage (g, thumbnail, artwork (images, content.imageUrl), 6.0f);

    // The 104 px are the 92 px thumbnail and a 12 px gap.
    auto text = column.withTrimmedLeft (104.0f);
    auto y = text.getY();
    paintEyebrow (g, content.eyebrow, text.withY (y).withHeight (14.0f), Palette::sienna);
    y += 14.0f + 4.0f;

    g.setFont (titleFont());
    g.setColour (titleColour (a));
    g.drawText (content.title, text.withY (y).withHeight (18.0f), juce::Justification::centredLeft, true);
    y += 18.0f + 2.0f;

    // What is left between the title and the call to action, less a 4 px gap. At a height of 126
    // this is 92 - 22 - 38 = 32, so two lines; at 120 it is 26, so one. At least one line is drawn
    // even when there is no room.
    auto space = text.getBottom() - 18.0f - 4.0f - y;
    auto lines = juce::jlimit (1, 2, (int) std::floor (space / 16.0f));
    drawWrapped (g, content.body, text.withY (y).withHeight ((float) lines * 16.0f),
                 uiFont (12.0f, FontWeight::Regular, 0.0f), Palette::ink.withAlpha ((juce::uint8) 0xa6), lines, 16.0f);

    paintCallToAction (g, text.withTop (text.getBottom() - 18.0f), a);
}

// Shows just the eyebrow and the title; the body and the call-to-action label are not used in this
// layout, and the arrow stands in for the link.
void PromoCard::paintText (juce::Graphics& g, juce::Rectangle<float> column, float a)
{
    auto y = column.getY();
    auto bottom = column.getBottom();
    paintEyebrow (g, content.eyebrow, { column.getX(), y, column.getWidth(), 14.0f }, Palette::sienna);
    y += 14.0f;
    y += juce::jmin (juce::jmax (bottom - y, 0.0f), 6.0f);

    // Keeps the title out of the 18 px at the right where the arrow is drawn.
    auto titleWidth = juce::jmax (column.getWidth() - 18.0f, 0.0f);
    drawWrapped (g, content.title, { column.getX(), y, titleWidth, 36.0f }, titleFont(), titleColour (a), 2, 18.0f);

    g.setFont (titleFont());
    g.setColour (withClampedAlpha (Palette::sienna, 0.5f + 0.5f * a));
    g.drawText (juce::String (juce::CharPointer_UTF8 ("\xe2\x86\x92")),
                juce::Rectangle<float> (column.getX() + column.getWidth() - 18.0f + 3.0f * a, y, 18.0f,
                                        juce::jmax (bottom - y, 0.0f)),
                juce::Justification::centredRight, false);
}

void PromoCard::paintCallToAction (juce::Graphics& g, juce::Rectangle<float> row, float a)
{
    if (content.cta.isEmpty())
        return;

    g.setFont (uiFont (11.5f, FontWeight::ExtraBold, 0.12f));
    g.setColour (Palette::sienna);
    // The row moves as a whole, so label and arrow slide together by up to 3 px.
    g.drawText (content.cta.toUpperCase() + juce::String (juce::CharPointer_UTF8 (" \xe2\x86\x92")),
                row.translated (3.0f * a, 0.0f), juce::Justification::centredLeft, false);
}
} // namespace velm::ui
