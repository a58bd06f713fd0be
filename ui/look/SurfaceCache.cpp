/*
 * Draws a surface once at device resolution and paints repeats from the stored pixels. paint looks
 * for an entry; on a miss it draws one, lets split cut it into opaque and blended pieces, and
 * drops entries from the back of the list while the byte total is over the maximum. Both a hit and
 * a miss leave the wanted entry at the front, which is where the final loop takes its pieces from.
 */
#include "ui/look/SurfaceCache.h"

#include <algorithm>
#include <cmath>
#include <set>

namespace velm::ui
{
namespace
{
size_t bytesOf (const juce::Image& image)
{
    return (size_t) image.getWidth() * (size_t) image.getHeight() * (image.hasAlphaChannel() ? 4 : 3);
}

/** Leading and trailing pixels of a row that are not opaque, and whether the pixels
    between them all are.
*/
struct RowCoverage
{
    int left = 0, right = 0;
    bool simple = true;
};

// Expects ARGB data. A row without an opaque pixel comes back as left = width, right = 0 and
// simple = true, so callers must also check that left + right is below the width.
RowCoverage coverageOf (const juce::Image::BitmapData& data, int y)
{
    // Filled paths leave their last column at 253: counted as opaque, what shows through
    // there is below one colour step.
    const auto* line = data.getLinePointer (y);
    auto opaque = [&] (int x) {
        return reinterpret_cast<const juce::PixelARGB*> (line + x * data.pixelStride)->getAlpha() >= 0xfd;
    };
    RowCoverage row;
    auto width = data.width;

    while (row.left < width && ! opaque (row.left))
        ++row.left;

    while (row.right < width - row.left && ! opaque (width - 1 - row.right))
        ++row.right;

    for (auto x = row.left; x < width - row.right && row.simple; ++x)
        row.simple = opaque (x);

    return row;
}

// Pictures match by the identity of their pixel data, not by content: a second decode of the same
// file counts as a different picture.
bool sameKey (const SurfaceCache::Key& a, const SurfaceCache::Key& b)
{
    return a.kind == b.kind && a.parameter == b.parameter && a.picture.getPixelData() == b.picture.getPixelData();
}
} // namespace

SurfaceCache::SurfaceCache (size_t maximum) : maximumBytes (maximum)
{
}

SurfaceCache& SurfaceCache::shared()
{
    // Enough for the large cards and the artwork of a page at twice the pixel density.
    static SurfaceCache cache (32 * 1024 * 1024);
    return cache;
}

void SurfaceCache::paint (juce::Graphics& g, const Key& key, juce::Rectangle<float> area, const Draw& draw)
{
    auto pixelScale = g.getInternalContext().getPhysicalPixelScaleFactor();
    auto scale = juce::roundToInt (pixelScale);

    // Only whole scales are cached. At 1.25 the rounded scale is 1 and the difference 0.25, so the
    // surface is drawn directly.
    if (area.isEmpty() || scale < 1 || std::abs (pixelScale - (float) scale) > 1.0e-3f)
    {
        draw (g, area);
        return;
    }

    auto device = area * (float) scale;
    auto box = device.getSmallestIntegerContainer();
    // The offset is the part of a device pixel by which the area starts inside its box. At scale
    // 2, x = 10.25 gives device x 20.5, box x 20 and offset 0.5. It is part of the lookup because
    // edges are smoothed differently at each offset; moves by whole device pixels still hit.
    auto offset = device.getPosition() - box.getPosition().toFloat();
    auto size = juce::Point<float> (area.getWidth(), area.getHeight());

    auto found = std::find_if (entries.begin(), entries.end(), [&] (const Entry& entry) {
        return entry.scale == scale && entry.size == size && entry.offset == offset && sameKey (entry.key, key);
    });

    if (found == entries.end())
    {
        juce::Image drawing (juce::Image::ARGB, box.getWidth(), box.getHeight(), true, juce::SoftwareImageType());
        {
            juce::Graphics picture (drawing);
            // The offset is in device pixels, so it is applied after the scale.
            picture.addTransform (juce::AffineTransform::scale ((float) scale).translated (offset));
            draw (picture, area.withZeroOrigin());
        }

        Entry entry { key, scale, size, offset, split (drawing), 0 };
        std::set<juce::ImagePixelData*> counted;

        for (auto& piece : entry.pieces)
            if (counted.insert (piece.pixels.getPixelData()).second)
                entry.bytes += bytesOf (piece.pixels);

        bytes += entry.bytes;
        entries.push_front (std::move (entry));

        // The entry just added is at the front and is painted below, so it stays even when it
        // alone exceeds the maximum.
        while (bytes > maximumBytes && entries.size() > 1)
        {
            bytes -= entries.back().bytes;
            entries.pop_back();
        }
    }
    else if (found != entries.begin())
    {
        // Keeps the list ordered by last use, so eviction from the back takes the entry unused for
        // longest.
        entries.splice (entries.begin(), entries, found);
    }

    // Back to device pixels: at whole-pixel positions this is a plain copy.
    juce::Graphics::ScopedSaveState saved (g);
    g.setOpacity (1.0f);

    for (auto& piece : entries.front().pieces)
        g.drawImageTransformed (piece.pixels, juce::AffineTransform::scale (1.0f / (float) scale)
                                                  .translated ((box.getPosition() + piece.position).toFloat()
                                                               / (float) scale));
}

// Needs an ARGB drawing and returns pieces that cover it without overlap, apart from areas that
// are fully transparent or not, which are handled alike. With width 200, height 100, top 10,
// bottom 90 and inset 10, they are a 200 x 80 band, two 180 x 10 strips and four 10 x 10 corners.
std::vector<SurfaceCache::Piece> SurfaceCache::split (const juce::Image& drawing)
{
    // Most of a card is opaque: a rounded rectangle with translucent corners. Its opaque
    // cross is kept without an alpha channel, which replaces pixels instead of blending
    // them (more than twice as fast); only the four corner boxes are blended.
    auto width = drawing.getWidth();
    auto height = drawing.getHeight();
    std::vector<RowCoverage> rows ((size_t) height);
    {
        juce::Image::BitmapData data (drawing, juce::Image::BitmapData::readOnly);

        for (int y = 0; y < height; ++y)
            rows[(size_t) y] = coverageOf (data, y);
    }

    auto full = [&] (int y) { return rows[(size_t) y].simple && rows[(size_t) y].left == 0 && rows[(size_t) y].right == 0; };
    int top = 0;
    while (top < height && ! full (top))
        ++top;

    // When no row is full, top and bottom both equal the height and the drawing is kept whole.
    int bottom = height;
    while (bottom > top && ! full (bottom - 1))
        --bottom;

    auto inset = 0;
    auto simple = top < bottom;

    for (int y = 0; y < height && simple; ++y)
    {
        auto& row = rows[(size_t) y];
        // Every row between top and bottom must be full, and each row outside needs one unbroken
        // opaque run; a hole anywhere rules out the cut.
        simple = row.simple && (y >= top && y < bottom ? full (y) : row.left + row.right < width);
        // The widest margin of any row applies to both sides, so the strips hold opaque pixels
        // only.
        inset = juce::jmax (inset, row.left, row.right);
    }

    // The uncut drawing keeps its alpha channel and is blended as one piece, also when the margins
    // leave no middle strip.
    if (! simple || 2 * inset >= width)
        return { { {}, drawing } };

    auto opaque = drawing.convertedToFormat (juce::Image::RGB);
    std::vector<Piece> pieces;
    auto add = [&pieces] (const juce::Image& from, juce::Rectangle<int> area, bool copy) {
        // Empty areas are skipped: a fully opaque drawing has top 0 and inset 0 and yields a
        // single piece. Corners are copied so that they do not keep the whole ARGB drawing alive.
        if (! area.isEmpty())
            pieces.push_back ({ area.getPosition(), copy ? from.getClippedImage (area).createCopy()
                                                         : from.getClippedImage (area) });
    };

    add (opaque, { 0, top, width, bottom - top }, false);
    add (opaque, { inset, 0, width - 2 * inset, top }, false);
    add (opaque, { inset, bottom, width - 2 * inset, height - bottom }, false);

    for (auto corner : { juce::Rectangle<int> (0, 0, inset, top), juce::Rectangle<int> (width - inset, 0, inset, top),
                         juce::Rectangle<int> (0, bottom, inset, height - bottom),
                         juce::Rectangle<int> (width - inset, bottom, inset, height - bottom) })
        add (drawing, corner, true);

    return pieces;
}
} // namespace velm::ui
