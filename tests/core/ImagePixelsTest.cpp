/*
 * Decodes whole pictures and checks that damaged ones fail instead of giving a partial result.
 * GIFs are made here: encode() puts the rows in storage order, lzwEncode() packs them and
 * gifFile() wraps the codes, while tests for damage call the last two directly with data that
 * doesn't fit the picture. decode() takes the route a caller must: read the header, check the
 * size, allocate, then decode into the buffer. The demo artwork covers PNG and JPEG with real
 * files.
 */
#include "artwork/ImagePixels.h"
#include "tools/store/ArtworkRoutes.h"

#include <gtest/gtest.h>

#include <map>
#include <vector>

namespace velm::test
{
namespace
{
using Bytes = std::vector<juce::uint8>;

/** GIF's LZW: codes LSB first, the width growing with the table, a clear code when the
    table is full. Written from the format's description, apart from the decoder.
*/
Bytes lzwEncode (const Bytes& indices, int minimumCodeSize)
{
    Bytes out;
    juce::uint32 pending = 0;
    int pendingBits = 0;
    // Codes below this are the palette indices themselves, the next one ends the stream, and the
    // first free entry follows. With a code size of 8 that is 256, 257 and 258, written at 9 bits.
    const int clearCode = 1 << minimumCodeSize;
    int width = minimumCodeSize + 1;
    int next = clearCode + 2;
    std::map<std::pair<int, int>, int> table;

    auto put = [&] (int code) {
        // At most 7 bits are left over from before and a code adds at most 12, so 32 bits are
        // plenty. Whole bytes leave from the low end.
        pending |= (juce::uint32) code << pendingBits;
        pendingBits += width;

        while (pendingBits >= 8)
        {
            out.push_back ((juce::uint8) pending);
            pending >>= 8;
            pendingBits -= 8;
        }
    };

    auto grow = [&] {
        // A code gets wider once the newest entry no longer fits: after entry 512 is added, next
        // is 513 and the width goes from 9 to 10 bits. It stops at 12, the most GIF allows.
        if (++next > (1 << width) && width < 12)
            ++width;
    };

    put (clearCode);
    // Needs at least one index; an empty picture can't be encoded.
    int prefix = indices.front();

    for (size_t i = 1; i < indices.size(); ++i)
    {
        const std::pair<int, int> key { prefix, indices[i] };

        // Extends the current run while the table knows it. Otherwise the run so far is written,
        // the longer one gets a new entry, and a new run starts at this index. With code size 2,
        // the indices 1, 1, 1 give the codes 4, 1, 6, 5: entry 6 is made for "1, 1" and used by
        // the very next code.
        if (auto found = table.find (key); found != table.end())
        {
            prefix = found->second;
            continue;
        }

        put (prefix);
        table[key] = next;
        grow();

        if (next == 4096)
        {
            // The clear code must still go out at the old width, 12 bits, because the decoder
            // changes width only after reading it.
            put (clearCode);
            table.clear();
            width = minimumCodeSize + 1;
            next = clearCode + 2;
        }

        prefix = indices[i];
    }

    put (prefix);
    // The decoder adds an entry after this last code too, so its width may grow here, and the end
    // code has to be written at that width.
    grow();
    put (clearCode + 1);

    // The last partial byte is filled up with zero bits.
    if (pendingBits > 0)
        out.push_back ((juce::uint8) pending);

    return out;
}

struct GifPicture
{
    int width = 1, height = 1;
    int paletteBits = 8; ///< 2 ^ paletteBits entries, also the code size
    // Rows from top to bottom as they are displayed, even for an interlaced picture; encode() does
    // the reordering.
    Bytes indices;
    bool interlaced = false;
    // -1 leaves out the block that marks an index as transparent.
    int transparentIndex = -1;
    int screenWidth = 456, screenHeight = 456;
    Bytes afterFrame; ///< blocks between the frame and the trailer
};

juce::uint8 red (int index)
{
    // Wraps past 255: index 40 gives 280, stored as 24. Each channel has its own formula, so
    // swapped channels show, and green alone already tells all 256 indices apart.
    return (juce::uint8) (index * 7);
}
juce::uint8 green (int index)
{
    return (juce::uint8) (255 - index);
}
juce::uint8 blue (int index)
{
    return (juce::uint8) (index * 3 + 1);
}

Bytes gifFile (const GifPicture& picture, const Bytes& data)
{
    // The low three flag bits hold the palette size less one: 8 bits give 0x87 and 256 entries.
    // The data is passed apart from the picture so that a test can pair a good header with a bad
    // stream.
    Bytes file { 'G',
                 'I',
                 'F',
                 '8',
                 '9',
                 'a',
                 (juce::uint8) picture.screenWidth,
                 (juce::uint8) (picture.screenWidth >> 8),
                 (juce::uint8) picture.screenHeight,
                 (juce::uint8) (picture.screenHeight >> 8),
                 (juce::uint8) (0x80 | (picture.paletteBits - 1)),
                 0,
                 0 };

    for (int i = 0; i < (1 << picture.paletteBits); ++i)
        file.insert (file.end(), { red (i), green (i), blue (i) });

    // Applies to the frame that comes after it, so it has to be written before the descriptor.
    if (picture.transparentIndex >= 0)
        file.insert (file.end(), { 0x21, 0xf9, 4, 1, 0, 0, (juce::uint8) picture.transparentIndex, 0 });

    // The code size is at least 2 even for a two-colour palette, as GIF requires. encode() applies
    // the same minimum; if the two differed, the codes would be read at the wrong width.
    file.insert (file.end(),
                 { 0x2c, 0, 0, 0, 0, (juce::uint8) picture.width, (juce::uint8) (picture.width >> 8),
                   (juce::uint8) picture.height, (juce::uint8) (picture.height >> 8),
                   (juce::uint8) (picture.interlaced ? 0x40 : 0), (juce::uint8) juce::jmax (2, picture.paletteBits) });

    // A data block holds at most 255 bytes behind its length byte, so 600 bytes are split into
    // 255, 255 and 90. The zero after the loop ends the list.
    for (size_t start = 0; start < data.size(); start += 255)
    {
        auto length = std::min<size_t> (255, data.size() - start);
        file.push_back ((juce::uint8) length);
        file.insert (file.end(), data.begin() + (long) start, data.begin() + (long) (start + length));
    }

    file.push_back (0);
    file.insert (file.end(), picture.afterFrame.begin(), picture.afterFrame.end());
    file.push_back (0x3b);
    return file;
}

// The order in which an interlaced GIF stores its rows.
std::vector<int> interlacedRows (int height)
{
    std::vector<int> rows;

    // Four passes: a height of 10 gives 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9.
    for (auto [start, step] : { std::pair { 0, 8 }, { 4, 8 }, { 2, 4 }, { 1, 2 } })
        for (int row = start; row < height; row += step)
            rows.push_back (row);

    return rows;
}

Bytes encode (const GifPicture& picture)
{
    auto stored = picture.indices;

    if (picture.interlaced)
    {
        stored.clear();

        for (auto row : interlacedRows (picture.height))
            stored.insert (stored.end(), picture.indices.begin() + row * picture.width,
                           picture.indices.begin() + (row + 1) * picture.width);
    }

    return gifFile (picture, lzwEncode (stored, juce::jmax (2, picture.paletteBits)));
}

struct Decoded
{
    bool ok = false;
    int width = 0, height = 0;
    std::vector<juce::uint8> pixels;

    const juce::uint8* pixel (int x, int y) const
    {
        // No bounds check: valid only after decode() has sized the buffer, and for x and y inside
        // the picture.
        return pixels.data() + 4 * ((size_t) y * (size_t) width + (size_t) x);
    }
};

Decoded decode (const Bytes& file)
{
    Decoded result;
    auto header = readImageHeader (file.data(), file.size());

    // Leaves before anything is allocated, with ok false and no pixels. It also keeps the casts to
    // int and the buffer size in range: 8192 x 8192 takes 268,435,456 bytes.
    if (! header || ! hasAcceptedSize (*header, 8192))
        return result;

    result.width = (int) header->width;
    result.height = (int) header->height;
    // Filled with a value that is neither clear nor opaque, so a pixel the decoder skipped has
    // alpha 0x5a and fails the checks for 0xff.
    result.pixels.assign (4 * (size_t) result.width * (size_t) result.height, 0x5a);
    result.ok = decodeImagePixels (file.data(), file.size(), *header, result.pixels.data(), 4 * (size_t) result.width);
    return result;
}

Bytes fileBytes (const juce::File& file)
{
    juce::MemoryBlock block;
    file.loadFileAsData (block);
    auto* data = static_cast<const juce::uint8*> (block.getData());
    return Bytes (data, data + block.getSize());
}

GifPicture pictureOf (int width, int height, int paletteBits, std::function<int (int x, int y)> index)
{
    // Sets the first four members by position, so their order in GifPicture matters. The index
    // function must stay below 2 ^ paletteBits.
    GifPicture picture { width, height, paletteBits, {} };

    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            picture.indices.push_back ((juce::uint8) index (x, y));

    return picture;
}
} // namespace

TEST (GifPixels, CodeStreamsDecodeToTheirPaletteColours)
{
    // A fixed seed gives the same indices on each run, so a failure can be repeated.
    juce::Random random (42);

    struct Case
    {
        const char* name;
        GifPicture picture;
    };

    const Case cases[] = {
        // Random indices fill the 4096-entry table several times over: clear codes and 12-bit codes.
        { "random, 256 colours", pictureOf (200, 150, 8, [&] (int, int) { return random.nextInt (256); }) },
        // Long runs make the encoder send codes the decoder has not yet added (the KwKwK case).
        { "long runs", pictureOf (300, 40, 2, [] (int x, int y) { return (x / 37 + y) % 4; }) },
        { "two colours", pictureOf (33, 17, 1, [] (int x, int y) { return (x ^ y) & 1; }) },
        { "one pixel", pictureOf (1, 1, 4, [] (int, int) { return 9; }) },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto decoded = decode (encode (c.picture));
        ASSERT_TRUE (decoded.ok);
        ASSERT_EQ (decoded.width, c.picture.width);
        ASSERT_EQ (decoded.height, c.picture.height);

        // Mismatches are counted and reported once; a check per pixel could print 30,000 failures
        // for the first picture.
        int wrong = 0;

        for (int y = 0; y < decoded.height; ++y)
            for (int x = 0; x < decoded.width; ++x)
            {
                auto index = c.picture.indices[(size_t) (y * decoded.width + x)];
                auto* p = decoded.pixel (x, y);
                // Pixels are stored as blue, green, red, alpha.
                wrong += p[0] != blue (index) || p[1] != green (index) || p[2] != red (index) || p[3] != 0xff;
            }

        EXPECT_EQ (wrong, 0);
    }
}

TEST (GifPixels, InterlacedRowsLandInPlaceAndTheTransparentIndexIsClear)
{
    // The index equals the row number, so a row that lands in the wrong place has the wrong
    // colour. With 19 rows all four passes are used.
    auto picture = pictureOf (3, 19, 5, [] (int, int y) { return y; });
    picture.interlaced = true;
    picture.transparentIndex = 4;

    auto decoded = decode (encode (picture));
    ASSERT_TRUE (decoded.ok);

    for (int y = 0; y < picture.height; ++y)
    {
        SCOPED_TRACE (y);
        auto* p = decoded.pixel (1, y);

        if (y == picture.transparentIndex)
            EXPECT_EQ (juce::String::toHexString (p, 4, 0), "00000000");
        else
            EXPECT_EQ (p[2], red (y));
    }
}

TEST (GifPixels, DamagedCodeStreamsFail)
{
    auto picture = pictureOf (64, 64, 8, [] (int x, int y) { return (x * y) & 255; });
    auto whole = encode (picture);

    auto cut = Bytes (whole.begin(), whole.begin() + (long) whole.size() / 2);

    // The first code after the clear names an entry that does not exist yet.
    auto invented = gifFile (picture, { 0x00, 0x03, 0x06 });

    auto earlyEnd = picture;
    // This stream is well formed and has its end code, but it supplies 100 of the 4096 pixels the
    // frame declares.
    earlyEnd.indices.resize (100);
    auto shortStream = gifFile (picture, lzwEncode (earlyEnd.indices, 8));

    for (auto* bytes : { &cut, &invented, &shortStream })
        EXPECT_FALSE (decode (*bytes).ok);
}

TEST (GifPixels, ACutFileFailsWhereverItIsCutBeforeTheTrailer)
{
    auto picture = pictureOf (40, 30, 6, [] (int x, int y) { return (x * 7 + y * 3) % 64; });
    picture.interlaced = true;
    picture.transparentIndex = 5;
    const auto whole = encode (picture);
    ASSERT_TRUE (decode (whole).ok);

    // Without only its trailer the picture is whole; any shorter cut loses part of it.
    EXPECT_TRUE (decode (Bytes (whole.begin(), whole.end() - 1)).ok);

    // Runs up to two bytes short of the whole, so the longest cut tried loses just the trailer and
    // the zero that ends the data. Adding to length avoids a subtraction that could wrap below
    // zero.
    for (size_t length = 0; length + 1 < whole.size(); ++length)
        EXPECT_FALSE (decode (Bytes (whole.begin(), whole.begin() + (long) length)).ok) << "cut to " << length;
}

TEST (GifPixels, OnlyTheFirstFrameIsReadAndItsSizeIsBounded)
{
    auto small = pictureOf (12, 9, 4, [] (int x, int y) { return (x + y) % 16; });

    auto hugeScreen = small;
    // A buffer made for the screen instead of the frame would take about 17 GB.
    hugeScreen.screenWidth = hugeScreen.screenHeight = 65535;

    // A second frame whose data stops short: a decoder that read on would fail.
    auto damagedSecond = small;
    // The data block promises 200 bytes, but three follow.
    damagedSecond.afterFrame = { 0x2c, 0, 0, 0, 0, 12, 0, 9, 0, 0, 4, 200, 1, 2, 3 };

    auto atTheLimit = pictureOf (8192, 1, 1, [] (int x, int) { return x & 1; });
    auto pastTheLimit = pictureOf (8193, 1, 1, [] (int x, int) { return x & 1; });

    struct Case
    {
        const char* name;
        GifPicture picture;
        bool decodes;
    };

    const Case cases[] = {
        { "a 65535 x 65535 screen around a small frame", hugeScreen, true },
        { "a damaged second frame", damagedSecond, true },
        { "a first frame 8192 px wide", atTheLimit, true },
        { "a first frame 8193 px wide", pastTheLimit, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        const auto file = encode (c.picture);
        auto header = readImageHeader (file.data(), file.size());
        // Reading the header succeeds even for the picture that is too wide; it is the size check
        // in decode() that refuses it.
        ASSERT_TRUE (header);
        EXPECT_EQ (header->width, c.picture.width);
        EXPECT_EQ (header->height, c.picture.height);

        auto decoded = decode (file);
        EXPECT_EQ (decoded.ok, c.decodes);

        if (decoded.ok)
        {
            // The last pixel is the one still holding the fill value if decoding stopped early.
            EXPECT_EQ (decoded.pixel (decoded.width - 1, decoded.height - 1)[3], 0xff);
        }
    }
}

TEST (DemoArtworkPixels, EveryFileDecodesWholeAndACutCopyFails)
{
    auto files = velm::store::demoArtworkFolder().findChildFiles (juce::File::findFiles, false, "*.png;*.jpg");
    // Guards against an empty or wrong folder, where the loop would pass without testing anything.
    ASSERT_GE (files.size(), 8);
    int jpegs = 0;

    for (auto& file : files)
    {
        SCOPED_TRACE (file.getFileName());
        auto bytes = fileBytes (file);
        auto header = readImageHeader (bytes.data(), bytes.size());
        ASSERT_TRUE (header);
        EXPECT_EQ (header->format,
                   file.hasFileExtension ("png") ? ImageHeader::Format::png : ImageHeader::Format::jpeg);
        jpegs += header->format == ImageHeader::Format::jpeg;

        auto decoded = decode (bytes);
        ASSERT_TRUE (decoded.ok);
        EXPECT_EQ (decoded.pixel (decoded.width - 1, decoded.height - 1)[3], 0xff);

        for (auto fraction : { 0.3, 0.9 })
        {
            // A large part of the picture is still there at 0.9, and the result must be failure
            // all the same.
            auto cut = Bytes (bytes.begin(), bytes.begin() + (long) ((double) bytes.size() * fraction));
            EXPECT_FALSE (decode (cut).ok) << "cut to " << fraction;
        }
    }

    // Makes sure the JPEG path was exercised and not just the PNG one.
    EXPECT_GE (jpegs, 1);
}

TEST (DemoArtworkPixels, AHeaderThatDisagreesWithTheFileFails)
{
    auto bytes = fileBytes (velm::store::demoArtworkFolder().getChildFile ("velm-lab-banner.jpg"));
    auto header = readImageHeader (bytes.data(), bytes.size());
    ASSERT_TRUE (header);

    // A decoder must write exactly the size the buffer was made for.
    auto smaller = *header;
    smaller.height -= 1;
    // The buffer has exactly the rows of the changed header, one fewer than the file holds. A
    // decoder that went by the file's own size would write 4 * width bytes past its end.
    std::vector<juce::uint8> pixels (4 * (size_t) smaller.width * (size_t) smaller.height);
    EXPECT_FALSE (decodeImagePixels (bytes.data(), bytes.size(), smaller, pixels.data(), 4 * (size_t) smaller.width));
}
} // namespace velm::test
