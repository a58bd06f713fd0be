/*
 * Paints the backgrounds, outlines and pictures that panels, cards and rows are made of. The
 * file-local draw functions produce the pixels; the public functions for cards, raised surfaces,
 * art wells, covers and stretched pictures hand them as callbacks to the shared SurfaceCache,
 * under a key of a kind, one number and at most one picture. Hovered surfaces and zoomed wells
 * skip the cache and draw at once, as do the halo, monogram, footer band and disc. A value that
 * alters a cached drawing has to be in its key, or an older look would be copied back.
 */
#include "ui/look/Surfaces.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/look/SurfaceCache.h"

namespace velm::ui
{
namespace
{
// A stroke one unit wide is centred on its path, so half a unit of inset keeps it inside the area:
// x 10, width 100 becomes 10.5 and 99, and the stroke covers 10 to 11 and 109 to 110. Widths and
// heights below 1 end at 0, not below.
juce::Rectangle<float> insetHalfPixel (juce::Rectangle<float> area)
{
    return { area.getX() + 0.5f, area.getY() + 0.5f, juce::jmax (area.getWidth() - 1.0f, 0.0f),
             juce::jmax (area.getHeight() - 1.0f, 0.0f) };
}

juce::Path roundedPath (juce::Rectangle<float> area, float radius)
{
    juce::Path path;
    path.addRoundedRectangle (area, radius);
    return path;
}

void strokeOutline (juce::Graphics& g, juce::Rectangle<float> area, float radius, juce::Colour colour)
{
    g.setColour (colour);
    g.drawRoundedRectangle (insetHalfPixel (area), radius, 1.0f);
}
} // namespace

juce::ColourGradient angledGradient (juce::Rectangle<float> area, float degrees, juce::Colour from, juce::Colour to)
{
    auto theta = juce::degreesToRadians (degrees);
    auto sine = std::sin (theta);
    auto cosine = std::cos (theta);
    // The area's extent measured along the gradient's direction. For 200 x 100 at 90 degrees it is
    // 200, so the end points sit 100 either side of the centre.
    auto length = std::abs (area.getWidth() * sine) + std::abs (area.getHeight() * cosine);
    // Y grows downwards, hence the minus: 0 degrees points up and 180 points down.
    auto half = juce::Point<float> (sine, -cosine) * (length * 0.5f);
    auto centre = area.getCentre();

    return { from, centre - half, to, centre + half, false };
}

namespace
{
void drawCardSurface (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    auto path = roundedPath (area, cornerRadius);
    auto w = area.getWidth();
    auto h = area.getHeight();

    auto fill = angledGradient (area, 165.0f, Palette::cardTop, Palette::cardBottom);
    // The end colour is reached at 70 % of the way and stays flat from there.
    fill.addColour (0.7, Palette::cardBottom);
    g.setGradientFill (fill);
    g.fillPath (path);

    // Both sizes are divisors below: w in the stretch, and h through h / stretch.
    if (w > 0.0f && h > 0.0f)
    {
        // A circular gradient squeezed vertically: an ellipse 0.42 W wide and 0.72 H tall.
        juce::Graphics::ScopedSaveState saved (g);
        // Clipped before the transform is added, so the rounded corners are not stretched along
        // with the glow.
        g.reduceClipRegion (path);
        // The gradient's radius is 0.42 w, and stretching turns it into 0.72 h vertically. For 300
        // x 200 the stretch is 240 / 210 = 1.143, which takes the radius of 126 to 144.
        auto stretch = (1.2f * h) / (0.7f * w);
        // The area's top-left corner is the pivot, so the glow's centre stays on it.
        g.addTransform (juce::AffineTransform::scale (1.0f, stretch, area.getX(), area.getY()));
        auto corner = area.getTopLeft();
        g.setGradientFill ({ Palette::accent.withAlpha ((juce::uint8) 0x29), corner,
                             Palette::accent.withAlpha ((juce::uint8) 0),
                             corner + juce::Point<float> (0.6f * 0.7f * w, 0.0f), true });
        // The transform multiplies the height again, so h / stretch ends up covering exactly h:
        // 175 becomes 200 in the example above.
        g.fillRect (area.withHeight (h / stretch));
    }

    strokeOutline (g, area, cornerRadius, Palette::sienna.withAlpha ((juce::uint8) 0x33));

    // The highlight comes after the outline so that it lies over its top edge; the clip keeps its
    // ends from sticking out past the rounded corners.
    juce::Graphics::ScopedSaveState saved (g);
    g.reduceClipRegion (path);
    auto line = area.withHeight (1.0f);
    juce::ColourGradient highlight (Palette::accent.withAlpha ((juce::uint8) 0), line.getTopLeft(),
                                    Palette::gold.withAlpha ((juce::uint8) 0), line.getTopRight(), false);
    // Both ends fade to nothing: on a card 100 wide the line is strongest from x = 30 to x = 62,
    // where it passes from amber to gold.
    highlight.addColour (0.3, Palette::accent.withAlpha ((juce::uint8) 0xf2));
    highlight.addColour (0.62, Palette::gold.withAlpha ((juce::uint8) 0xf2));
    g.setGradientFill (highlight);
    g.fillRect (line);
}

void drawRaisedSurface (juce::Graphics& g, juce::Rectangle<float> area, float hover)
{
    constexpr float radius = 14.0f;
    auto path = roundedPath (area, radius);

    auto fill = angledGradient (area, 150.0f, Palette::raisedTop, Palette::raisedBottom);
    fill.addColour (0.58, Palette::raisedMid);
    g.setGradientFill (fill);
    g.fillPath (path);

    if (area.getWidth() > 0.0f)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (path);
        auto corner = area.getTopRight();
        // A true circle this time, reaching 66 % of the width from the top-right corner, whatever
        // the height.
        g.setGradientFill ({ Palette::accent.withAlpha ((juce::uint8) 0x61), corner,
                             Palette::accent.withAlpha ((juce::uint8) 0),
                             corner + juce::Point<float> (0.66f * area.getWidth(), 0.0f), true });
        g.fillRect (area);
    }

    // The outline is the one part that depends on hover: its alpha goes from 0.3 at rest to 0.8 at
    // full hover.
    strokeOutline (g, area, radius, withClampedAlpha (Palette::sienna, 0.3f + 0.5f * hover));
}

void drawArtWell (juce::Graphics& g, juce::Rectangle<float> area, const juce::Image& image, float zoom)
{
    auto path = roundedPath (area, 9.0f);
    g.setColour (Palette::well);
    g.fillPath (path);

    if (area.getWidth() > 0.0f)
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (path);
        // The glow sits above the middle, at 40 % of the height.
        juce::Point<float> centre (area.getCentreX(), area.getY() + 0.4f * area.getHeight());
        g.setGradientFill ({ Palette::accent.withAlpha ((juce::uint8) 0x1f), centre,
                             Palette::accent.withAlpha ((juce::uint8) 0),
                             centre + juce::Point<float> (0.63f * area.getWidth(), 0.0f), true });
        g.fillRect (area);
    }

    // Without a picture the empty well is the whole drawing.
    if (! image.isValid())
        return;

    // The tighter side decides, which keeps the proportions and leaves a margin. A 400 x 400 image
    // in a 200 x 100 well gets min (0.215, 0.44) = 0.215 and is drawn 86 x 86 at zoom 1.
    auto scale = juce::jmin (0.86f * area.getHeight() / (float) image.getHeight(),
                             0.88f * area.getWidth() / (float) image.getWidth()) *
                 zoom;
    auto drawn = juce::Rectangle<float> ((float) image.getWidth() * scale, (float) image.getHeight() * scale)
                     .withCentre (area.getCentre());

    g.setColour (Palette::black.withAlpha ((juce::uint8) 0x59));
    // A hard shadow that shows 2 units at either side and 6 below; its top edge starts 4 units
    // down, behind the picture.
    g.fillRect (drawn.getX() - 2.0f, drawn.getY() + 4.0f, drawn.getWidth() + 4.0f, drawn.getHeight() + 2.0f);
    // drawImage takes its opacity from the current fill, so the shadow's alpha would otherwise
    // make the picture translucent.
    g.setOpacity (1.0f);
    g.drawImage (image, drawn, juce::RectanglePlacement::stretchToFit);
}

void drawCoverImage (juce::Graphics& g, juce::Rectangle<float> area, const juce::Image& image, float cornerRadius)
{
    auto path = roundedPath (area, cornerRadius);
    g.setColour (Palette::well);
    g.fillPath (path);

    if (image.isValid())
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.reduceClipRegion (path);
        // The larger ratio fills the box both ways and the clip removes the overflow. A 200 x 200
        // image in a 100 x 50 box is drawn 100 x 100, with 10 cut at the top and 40 at the bottom.
        auto scale =
            juce::jmax (area.getWidth() / (float) image.getWidth(), area.getHeight() / (float) image.getHeight());
        auto w = (float) image.getWidth() * scale;
        auto h = (float) image.getHeight() * scale;
        g.setOpacity (1.0f);
        g.drawImage (image,
                     { area.getX() + (area.getWidth() - w) * 0.5f, area.getY() - (h - area.getHeight()) * 0.2f, w, h },
                     juce::RectanglePlacement::stretchToFit);
    }

    strokeOutline (g, area, cornerRadius, Palette::inkStrong.withAlpha ((juce::uint8) 0x14));
}

// Keeps the drawings apart within the one shared cache, where size, number and picture may
// coincide, as for a card and a cover without a picture at the same radius. A new cached drawing
// needs a value of its own.
enum SurfaceKind
{
    cardSurface,
    raisedSurface,
    artWell,
    coverImage,
    stretchedPicture
};
} // namespace

void paintCardSurface (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    SurfaceCache::shared().paint (g, { cardSurface, cornerRadius, {} }, area,
                                  [cornerRadius] (juce::Graphics& picture, juce::Rectangle<float> r) {
                                      drawCardSurface (picture, r, cornerRadius);
                                  });
}

void paintRaisedSurface (juce::Graphics& g, juce::Rectangle<float> area, float hover)
{
    // Only the surface at rest is kept: while the hover animates, every frame differs.
    if (hover != 0.0f)
    {
        drawRaisedSurface (g, area, hover);
        return;
    }

    // The parameter can be a constant because a hover other than 0 never gets this far.
    SurfaceCache::shared().paint (g, { raisedSurface, 0.0f, {} }, area, [] (juce::Graphics& picture, juce::Rectangle<float> r) {
        drawRaisedSurface (picture, r, 0.0f);
    });
}

void drawPictureStretched (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> area,
                           juce::Graphics::ResamplingQuality quality)
{
    // Resampling a large picture down is the slowest thing a page paints; the result is kept.
    SurfaceCache::shared().paint (g, { stretchedPicture, (float) quality, picture }, area,
                                  [&picture, quality] (juce::Graphics& target, juce::Rectangle<float> r) {
                                      target.setImageResamplingQuality (quality);
                                      target.setOpacity (1.0f);
                                      target.drawImage (picture, r, juce::RectanglePlacement::stretchToFit);
                                  });
}

void paintArtWell (juce::Graphics& g, juce::Rectangle<float> area, const juce::Image& image, float zoom)
{
    // Kept at rest only: a hovered tile zooms its picture, and every frame of that differs.
    if (zoom != 1.0f)
    {
        drawArtWell (g, area, image, zoom);
        return;
    }

    // A cache entry holds the key and the pixels but not the callback, so the image may be
    // captured by reference for the length of this call.
    SurfaceCache::shared().paint (g, { artWell, zoom, image }, area,
                                  [&image, zoom] (juce::Graphics& picture, juce::Rectangle<float> r) {
                                      drawArtWell (picture, r, image, zoom);
                                  });
}

void paintCoverImage (juce::Graphics& g, juce::Rectangle<float> area, const juce::Image& image, float cornerRadius)
{
    SurfaceCache::shared().paint (g, { coverImage, cornerRadius, image }, area,
                                  [&image, cornerRadius] (juce::Graphics& picture, juce::Rectangle<float> r) {
                                      drawCoverImage (picture, r, image, cornerRadius);
                                  });
}

void paintHoverHalo (juce::Graphics& g, juce::Rectangle<float> area, float amount)
{
    // Also catches the tail of a fade, where the alpha would be too small to see.
    if (amount <= 0.001f)
        return;

    constexpr float radius = 10.0f;
    g.setColour (withClampedAlpha (Palette::sienna, 0.07f * amount));
    g.fillRoundedRectangle (area, radius);
    strokeOutline (g, area, radius, withClampedAlpha (Palette::sienna, 0.28f * amount));
}


void paintMonogram (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text)
{
    juce::Path outline;
    outline.addRoundedRectangle (insetHalfPixel (area), 6.0f);

    const float dashes[] = { 4.0f, 3.0f };
    juce::Path dashed;
    // The result is already the outline of the dashes, 4 units on and 3 off, which is why it is
    // filled and not stroked. The last argument is the length of the dash array and must be even.
    juce::PathStrokeType (1.0f).createDashedStroke (dashed, outline, dashes, 2);
    g.setColour (Palette::sienna.withAlpha ((juce::uint8) 0x73));
    g.fillPath (dashed);

    g.setColour (Palette::sienna);
    // Up to three characters get the large size; longer texts drop to 11 to fit the same box.
    g.setFont (monoFont (text.length() < 4 ? 15.0f : 11.0f, 0.0f));
    g.drawText (text, area, juce::Justification::centred, false);
}


void paintFooterBand (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius)
{
    juce::Path band;
    // The four flags are top left, top right, bottom left and bottom right.
    band.addRoundedRectangle (area.getX(), area.getY(), area.getWidth(), area.getHeight(), cornerRadius, cornerRadius,
                              false, false, true, true);
    g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x0d));
    g.fillPath (band);
    g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x12));
    // Translucent over the translucent band, so the two add up to a slightly stronger top edge.
    g.fillRect (area.withHeight (1.0f));
}

void paintAmberDisc (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text)
{
    // The gradient spans the box's diagonal, so a round disc shows about the middle 70 % of it and
    // neither end colour in full.
    g.setGradientFill ({ Palette::accentLight, area.getTopLeft(), Palette::accentDeep, area.getBottomRight(), false });
    g.fillEllipse (area);
    g.setColour (Palette::onAccent);
    // The text grows with the disc: a height of 40 gives a font height of 16.8.
    g.setFont (uiFont (0.42f * area.getHeight(), FontWeight::ExtraBold, 0.0f));
    g.drawText (text, area, juce::Justification::centred, false);
}
} // namespace velm::ui
