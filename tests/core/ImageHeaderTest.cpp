/*
 * Feeds hand-built PNG, JPEG and GIF bytes to readImageHeader() and compares the format and size
 * it reports, or checks that it reports nothing. Small builders produce single JPEG segments and
 * GIF blocks, and concat() joins them into files, so a case can leave out, shorten or reorder one
 * part. No pixels are decoded, so the streams carry just enough to reach the size. The second test
 * checks the separate limit on each side.
 */
#include "core/ImageTestSupport.h"
#include "artwork/ImageHeader.h"

#include <gtest/gtest.h>

#include <optional>
#include <vector>

namespace velm::test
{
namespace
{
using Bytes = std::vector<juce::uint8>;

Bytes bytesOf (const juce::MemoryBlock& block)
{
    auto* data = static_cast<const juce::uint8*> (block.getData());
    return Bytes (data, data + block.getSize());
}

Bytes concat (std::initializer_list<Bytes> parts)
{
    Bytes all;

    for (auto& part : parts)
        all.insert (all.end(), part.begin(), part.end());

    return all;
}

// A JPEG segment: FF, marker, big-endian length (itself included), payload.
Bytes segment (juce::uint8 marker, Bytes payload)
{
    // The length counts its own two bytes but not the marker: the 14-byte payload of app0 gives
    // 16, so the segment starts FF E0 00 10.
    auto length = payload.size() + 2;
    return concat ({ { 0xff, marker, (juce::uint8) (length >> 8), (juce::uint8) length }, payload });
}

Bytes startOfFrame (juce::uint8 marker, int width, int height)
{
    // Height comes before width, both big-endian: 640 x 480 is stored as 01 E0 02 80. Swapping
    // them would go unnoticed in a square picture, so the cases use unequal sides.
    return segment (marker, { 8, (juce::uint8) (height >> 8), (juce::uint8) height, (juce::uint8) (width >> 8),
                              (juce::uint8) width, 1, 1, 0x11, 0 });
}

const Bytes soi { 0xff, 0xd8 };
const Bytes app0 = segment (0xe0, { 'J', 'F', 'I', 'F', 0, 1, 1, 0, 0, 1, 0, 1, 0, 0 });
// A reader looking for the frame steps over this by its length, so the contents need not form a
// usable table.
const Bytes huffman = segment (0xc4, { 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16 });
const Bytes startOfScan = segment (0xda, { 1, 1, 0, 0, 63, 0 });

// GIF: signature, 100 x 100 screen, a global table of 2 entries, then the given blocks.
Bytes gif (Bytes blocks, juce::uint8 screenFlags = 0x80)
{
    Bytes head { 'G', 'I', 'F', '8', '9', 'a', 100, 0, 100, 0, screenFlags, 0, 0 };

    // The table is present exactly when the flag says so; otherwise its bytes would be read as
    // blocks. The low three flag bits are 0, which means 2 entries, or 6 bytes.
    if ((screenFlags & 0x80) != 0)
        head.insert (head.end(), { 0, 0, 0, 255, 255, 255 });

    return concat ({ head, blocks });
}

Bytes descriptor (int width, int height, juce::uint8 codeSize = 2, bool localTable = false)
{
    // Position and size are little-endian, so a width of 300 is stored as 2C 01. The local table
    // has 2 entries like the global one. The single data byte that follows is no whole picture,
    // but the header reader needs only the code size.
    Bytes block { 0x2c,
                  0,
                  0,
                  0,
                  0,
                  (juce::uint8) width,
                  (juce::uint8) (width >> 8),
                  (juce::uint8) height,
                  (juce::uint8) (height >> 8),
                  (juce::uint8) (localTable ? 0x80 : 0) };

    if (localTable)
        block.insert (block.end(), { 1, 2, 3, 4, 5, 6 });

    return concat ({ block, { codeSize, 1, 0x44, 0 } });
}

const Bytes comment { 0x21, 0xfe, 3, 'a', 'b', 'c', 0 };

struct HeaderCase
{
    const char* name;
    Bytes bytes;
    // Empty means that the bytes must be refused; width and height are then not compared.
    std::optional<ImageHeader::Format> format;
    juce::int64 width = 0;
    juce::int64 height = 0;
};

using F = ImageHeader::Format;
} // namespace

TEST (ImageHeader, ReadsTheSizeADecoderWouldBuild)
{
    const auto png = bytesOf (fakePng (1800, 1200));
    // The height ends at byte 24: signature 8, length 4, type 4, width 4, height 4. With 23 bytes
    // its last byte is missing.
    const auto cutPng = Bytes (png.begin(), png.begin() + 23);
    auto otherFirstChunk = png;
    // Byte 12 is the first letter of the chunk type, so IHDR becomes JHDR while the size fields
    // stay intact.
    otherFirstChunk[12] = 'J';

    // The largest PNG size needs 64 bits: 0xffffffff must come back as 4294967295, not -1. The
    // JPEG segment that runs past the end claims 0x4000, or 16384, bytes with two left, and the
    // GIF extension claims 40 with one left. GIF frames differ from the 100 x 100 screen, so a
    // size read from the wrong place shows.
    const HeaderCase cases[] = {
        { "png", png, F::png, 1800, 1200 },
        { "png claiming 100000 x 100000", bytesOf (fakePng (100000, 100000)), F::png, 100000, 100000 },
        { "png with the largest stated size", bytesOf (fakePng (0xffffffffu, 1)), F::png, 0xffffffffll, 1 },
        { "png cut inside IHDR", cutPng, {} },
        { "png whose first chunk is not IHDR", otherFirstChunk, {} },
        { "jpeg baseline after APP0 and DHT", concat ({ soi, app0, huffman, startOfFrame (0xc0, 640, 480) }), F::jpeg,
          640, 480 },
        { "jpeg progressive", concat ({ soi, startOfFrame (0xc2, 8192, 8193) }), F::jpeg, 8192, 8193 },
        { "jpeg with fill bytes and a restart marker",
          concat ({ soi, { 0xff, 0xff, 0xff, 0xd0 }, startOfFrame (0xc1, 3, 4) }), F::jpeg, 3, 4 },
        { "jpeg with stray bytes before a marker, as libjpeg skips them",
          concat ({ soi, app0, { 0x12, 0x34 }, startOfFrame (0xc0, 5, 6) }), F::jpeg, 5, 6 },
        { "jpeg with no frame before the scan", concat ({ soi, app0, startOfScan, startOfFrame (0xc0, 5, 6) }), {} },
        { "jpeg segment running past the end", concat ({ soi, { 0xff, 0xe0, 0x40, 0x00, 1, 2 } }), {} },
        { "jpeg frame too short to hold a size", concat ({ soi, segment (0xc0, { 8, 0, 1 }) }), {} },
        { "jpeg cut before any frame", concat ({ soi, app0 }), {} },
        { "gif: the first frame's size, not the screen's", gif (concat ({ comment, descriptor (2, 3) })), F::gif, 2,
          3 },
        { "gif with a local table only", gif (descriptor (7, 9, 2, true), 0x00), F::gif, 7, 9 },
        { "gif without any colour table", gif (descriptor (7, 9), 0x00), {} },
        { "gif code size above 8", gif (descriptor (7, 9, 9)), {} },
        { "gif that ends at its trailer", gif ({ 0x3b }), {} },
        { "gif with an unknown block", gif (concat ({ { 0x99 }, descriptor (2, 3) })), {} },
        { "gif extension running past the end", gif ({ 0x21, 0xfe, 40, 'x' }), {} },
        { "text", { 'h', 'e', 'l', 'l', 'o', ' ', 'w', 'o', 'r', 'l', 'd', '!', '!', '!' }, {} },
        { "empty", {}, {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto header = readImageHeader (c.bytes.data(), c.bytes.size());
        // Ends the test on a mismatch, so the format is never dereferenced when only one side has
        // a value.
        ASSERT_EQ (header.has_value(), c.format.has_value());

        if (header)
        {
            EXPECT_EQ (header->format, *c.format);
            EXPECT_EQ (header->width, c.width);
            EXPECT_EQ (header->height, c.height);
        }
    }

    // A null pointer must give no header even when the stated size is not zero.
    EXPECT_FALSE (readImageHeader (nullptr, 100));
}

TEST (ImageHeader, AcceptsOneToTheLimitOnEachSide)
{
    struct SizeCase
    {
        juce::int64 width, height;
        bool accepted;
    };

    // Each side crosses the limit on its own. A check of the area would miss 8193 x 10, which is
    // just 81,930 pixels against 67,108,864 for the largest accepted picture.
    const SizeCase cases[] = {
        { 1, 1, true },   { 8192, 8192, true }, { 8193, 10, false },       { 10, 8193, false },        { 0, 10, false },
        { 10, 0, false }, { -1, 10, false },    { 100000, 100000, false }, { 0xffffffffll, 1, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height));
        EXPECT_EQ (hasAcceptedSize ({ ImageHeader::Format::png, c.width, c.height }, 8192), c.accepted);
    }
}
} // namespace velm::test
