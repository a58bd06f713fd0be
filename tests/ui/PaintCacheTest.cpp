/*
 * Checks two caches that keep painted pixels, SurfaceCache for many drawings told apart by key and
 * CachedDrawing for a single one, in two ways. One is by sight: the same area is painted directly
 * and through the cache, and the two images are compared channel by channel. The other is by
 * count: the drawing function raises a counter, so a paint that leaves it unchanged was served
 * from kept pixels. The counts are running totals over one cache, so the steps of a test depend on
 * their order.
 */
#include "ImageProbe.h"
#include "ui/look/CachedDrawing.h"
#include "ui/look/Palette.h"
#include "ui/look/SurfaceCache.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velm::ui
{
namespace
{
/** The largest difference of any channel between two images of one size. */
int largestDifference (const juce::Image& a, const juce::Image& b)
{
    // Takes the maximum and not a mean, so a single misplaced pixel at an edge is enough to fail.
    // The loops follow the size of `a`.
    auto largest = 0;

    for (int y = 0; y < a.getHeight(); ++y)
    {
        for (int x = 0; x < a.getWidth(); ++x)
        {
            auto p = a.getPixelAt (x, y);
            auto q = b.getPixelAt (x, y);
            largest = std::max ({ largest, std::abs (p.getRed() - q.getRed()), std::abs (p.getGreen() - q.getGreen()),
                                  std::abs (p.getBlue() - q.getBlue()), std::abs (p.getAlpha() - q.getAlpha()) });
        }
    }

    return largest;
}

/** An image of the given size in logical pixels at a pixel scale, on the canvas colour. */
juce::Image paintedAtScale (int width, int height, float scale, const std::function<void (juce::Graphics&)>& paint)
{
    // The image is sized in device pixels: 100 logical pixels at scale 1.5 make 150.
    return test::paintedImage (juce::roundToInt ((float) width * scale), juce::roundToInt ((float) height * scale),
                               [&] (juce::Graphics& g) {
                                   // Comes before any drawing, so `paint` works in logical pixels
                                   // at every scale. The canvas goes underneath first, which gives
                                   // translucent corners the same ground in both images to be
                                   // compared.
                                   g.addTransform (juce::AffineTransform::scale (scale));
                                   g.fillAll (Palette::canvas);
                                   paint (g);
                               });
}

void drawSurface (juce::Graphics& g, juce::Rectangle<float> area)
{
    // A card-like drawing: opaque middle, translucent rounded corners, a gradient across.
    juce::Path path;
    path.addRoundedRectangle (area, 12.0f);
    g.setGradientFill ({ Palette::cardTop, area.getTopLeft(), Palette::accent, area.getBottomRight(), false });
    g.fillPath (path);
    g.setColour (Palette::sienna.withAlpha ((juce::uint8) 0x33));
    g.drawRoundedRectangle (area.reduced (0.5f), 12.0f, 1.0f);
}

/** drawSurface, counting into `draws` each time it runs. */
SurfaceCache::Draw countingDraws (int& draws)
{
    // Holds the counter by reference, so the caller's variable must outlive the returned function.
    return [&draws] (juce::Graphics& g, juce::Rectangle<float> area) {
        ++draws;
        drawSurface (g, area);
    };
}
} // namespace

// Kept pixels must land exactly where drawing would put them, at every scale and at
// half-pixel positions, and the opaque middle copied without alpha must match too.
TEST (SurfaceCacheTest, KeptPixelsMatchDrawingAtEachScaleAndOffset)
{
    struct Case
    {
        float scale;
        juce::Rectangle<float> area;
    };

    // What counts is the position in device pixels: 2.5, 3.25 at scale 2 becomes 5, 6.5 and so
    // falls on half a pixel vertically, while 7, 1 at scale 3 becomes 21, 3.
    const Case cases[] = {
        { 1.0f, { 10.0f, 8.0f, 120.0f, 70.0f } },
        { 2.0f, { 10.0f, 8.0f, 120.0f, 70.0f } },
        { 1.0f, { 2.0f, 3.5f, 116.0f, 66.0f } },
        { 2.0f, { 2.5f, 3.25f, 116.0f, 66.0f } },
        { 3.0f, { 7.0f, 1.0f, 60.0f, 90.0f } },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << "scale " << c.scale << ", area " << c.area.toString());
        // A new cache for each case, so its first paint can't find anything kept.
        SurfaceCache cache (16 * 1024 * 1024);
        auto drawn = paintedAtScale (140, 100, c.scale, [&] (juce::Graphics& g) { drawSurface (g, c.area); });

        // The first pass has to draw and the second can use what was kept; both must match the
        // direct drawing to within 3 of 255 levels.
        for (int paint = 0; paint < 2; ++paint)
        {
            auto kept = paintedAtScale (140, 100, c.scale,
                                        [&] (juce::Graphics& g) { cache.paint (g, { 0, 0.0f, {} }, c.area, drawSurface); });
            EXPECT_LE (largestDifference (drawn, kept), 3) << "paint " << paint;
        }
    }
}

TEST (SurfaceCacheTest, DrawsAgainOnlyWhenWhatThePixelsDependOnChanges)
{
    SurfaceCache cache (16 * 1024 * 1024);
    auto draws = 0;
    auto counting = countingDraws (draws);

    // Both pictures are equal in size and content. That they still get separate entries below
    // shows that the key goes by which image it is, not by its pixels.
    juce::Image picture (juce::Image::ARGB, 4, 4, true);
    juce::Image otherPicture (juce::Image::ARGB, 4, 4, true);
    const SurfaceCache::Key plain { 0, 0.0f, {} };

    // Returns the total number of draws so far, not the draws of this call.
    auto paint = [&] (float scale, const SurfaceCache::Key& key, juce::Rectangle<float> area) {
        paintedAtScale (100, 100, scale, [&] (juce::Graphics& g) { cache.paint (g, key, area, counting); });
        return draws;
    };

    struct Step
    {
        const char* what;
        float scale;
        SurfaceCache::Key key;
        juce::Rectangle<float> area;
        int drawsAfter;
    };

    // A move by whole pixels reuses the kept drawing, while a move by half a pixel needs a new one
    // because its edges blend differently. Going back to an earlier size or picture adds no draw,
    // so new entries don't push out the old ones while there is room.
    const Step steps[] = {
        { "first paint", 1.0f, plain, { 0, 0, 50, 40 }, 1 },
        { "same again", 1.0f, plain, { 0, 0, 50, 40 }, 1 },
        { "moved by whole pixels", 1.0f, plain, { 20, 30, 50, 40 }, 1 },
        { "other size", 1.0f, plain, { 0, 0, 51, 40 }, 2 },
        { "other scale", 2.0f, plain, { 0, 0, 50, 40 }, 3 },
        { "first size at scale 1 is still kept", 1.0f, plain, { 0, 0, 50, 40 }, 3 },
        { "other parameter", 1.0f, { 0, 1.0f, {} }, { 0, 0, 50, 40 }, 4 },
        { "other kind", 1.0f, { 1, 0.0f, {} }, { 0, 0, 50, 40 }, 5 },
        { "a picture", 1.0f, { 0, 0.0f, picture }, { 0, 0, 50, 40 }, 6 },
        { "another picture", 1.0f, { 0, 0.0f, otherPicture }, { 0, 0, 50, 40 }, 7 },
        { "the first picture again", 1.0f, { 0, 0.0f, picture }, { 0, 0, 50, 40 }, 7 },
        { "half a pixel off", 1.0f, plain, { 0.5f, 0, 50, 40 }, 8 },
    };

    for (const auto& step : steps)
        EXPECT_EQ (paint (step.scale, step.key, step.area), step.drawsAfter) << step.what;
}

TEST (SurfaceCacheTest, LeastRecentlyPaintedGoesFirstWhenFull)
{
    // Room for about two 100 x 100 drawings.
    SurfaceCache cache (2 * 100 * 100 * 4 + 100);
    auto draws = 0;
    auto counting = countingDraws (draws);
    // Only `kind` differs between calls. An entry needs 100 x 100 x 4 = 40000 bytes, so two fit
    // into 80100 and a third forces one out.
    auto paint = [&] (int kind) {
        paintedAtScale (120, 120, 1.0f,
                        [&] (juce::Graphics& g) { cache.paint (g, { kind, 0.0f, {} }, { 0, 0, 100, 100 }, counting); });
    };

    paint (1);
    paint (2);
    paint (1); // 1 is now the most recent
    paint (3); // evicts 2
    // Three draws for four paints, as the second paint of 1 used its kept pixels.
    EXPECT_EQ (draws, 3);

    // Tells the two possible orders apart: if the entry stored first had to go, 1 would be missing
    // here and the count would rise to 4.
    paint (1);
    EXPECT_EQ (draws, 3);
    paint (2);
    EXPECT_EQ (draws, 4);
}

TEST (SurfaceCacheTest, FractionalScaleDrawsDirectly)
{
    SurfaceCache cache (16 * 1024 * 1024);
    auto draws = 0;
    auto counting = countingDraws (draws);

    // At scale 1.5 the area comes to a whole 75 x 60 pixels, and still nothing is kept: the
    // fractional scale alone decides, so both paints draw.
    for (int paint = 0; paint < 2; ++paint)
        paintedAtScale (100, 100, 1.5f,
                        [&] (juce::Graphics& g) { cache.paint (g, { 0, 0.0f, {} }, { 0, 0, 50, 40 }, counting); });

    EXPECT_EQ (draws, 2);
}

TEST (CachedDrawingTest, KeepsTheLastTwoSizesAndScales)
{
    auto draws = 0;
    CachedDrawing light ([&draws] (juce::Graphics& g, juce::Rectangle<float> area) {
        ++draws;
        g.setGradientFill ({ Palette::accent, {}, Palette::accent.withAlpha ((juce::uint8) 0), area.getBottomRight(),
                             true });
        g.fillAll();
    });

    auto paint = [&] (float scale, juce::Rectangle<int> area) {
        return paintedAtScale (80, 60, scale, [&] (juce::Graphics& g) { light.paint (g, area); });
    };

    auto first = paint (2.0f, { 0, 0, 80, 60 });
    auto second = paint (2.0f, { 0, 0, 80, 60 });
    EXPECT_EQ (draws, 1);
    // Exactly equal, with no tolerance: both images were filled from the same kept pixels.
    EXPECT_EQ (largestDifference (first, second), 0);

    struct Step
    {
        const char* what;
        float scale;
        juce::Rectangle<int> area;
        int drawsAfter;
    };

    // Two pictures are kept. After "moved" these are 80 x 60 at scales 2 and 1, with scale 2 the
    // older and the longer unused. The 70 x 60 picture takes its place, so the last step has to
    // draw again.
    const Step steps[] = {
        { "the window's scale", 1.0f, { 0, 0, 80, 60 }, 2 },
        { "back to the picture's scale", 2.0f, { 0, 0, 80, 60 }, 2 },
        { "moved", 1.0f, { 10, 5, 80, 60 }, 2 },
        { "another size", 1.0f, { 0, 0, 70, 60 }, 3 },
        { "the oldest was dropped", 2.0f, { 0, 0, 80, 60 }, 4 },
    };

    for (const auto& step : steps)
    {
        paint (step.scale, step.area);
        EXPECT_EQ (draws, step.drawsAfter) << step.what;
    }
}

TEST (CachedDrawingTest, OpaquePictureMatchesDrawingIt)
{
    // Filling with the canvas first covers every pixel, which is what a drawing declared opaque
    // must do. The glow on top fades to nothing at x = 20 + 0.55 x 90 = 69.5.
    auto draw = [] (juce::Graphics& g, juce::Rectangle<float> area) {
        g.fillAll (Palette::canvas);
        g.setGradientFill ({ Palette::accent.withAlpha ((juce::uint8) 0x24), { 20.0f, 0.0f },
                             Palette::accent.withAlpha ((juce::uint8) 0), { 20.0f + 0.55f * area.getWidth(), 0.0f },
                             true });
        g.fillAll();
    };
    CachedDrawing light (draw, CachedDrawing::Coverage::opaque);

    // One object serves both scales, so the second pass also checks that the picture kept for
    // scale 1 isn't stretched to scale 2.
    for (auto scale : { 1.0f, 2.0f })
    {
        SCOPED_TRACE (scale);
        auto drawn = paintedAtScale (90, 50, scale, [&] (juce::Graphics& g) { draw (g, { 0, 0, 90, 50 }); });
        auto kept = paintedAtScale (90, 50, scale, [&] (juce::Graphics& g) { light.paint (g, { 0, 0, 90, 50 }); });
        EXPECT_LE (largestDifference (drawn, kept), 1);
    }
}

} // namespace velm::ui
