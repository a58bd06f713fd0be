/*
 * Finds a GIF's first picture and decodes it in two separate steps. findFirstFrame walks the raw
 * bytes itself and yields just a size; decodeFirstFrame has giflib read the same bytes again from
 * the start, and readImage checks that giflib meets a picture of that size before it writes a row.
 * The destination must be laid out from that Frame, since rows are placed by its width and height.
 * No state is kept between calls.
 */
#include "artwork/ImageGif.h"

#include <gif_lib.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <vector>

namespace velm::gif
{
namespace
{
int littleEndian16 (const juce::uint8* p)
{
    return p[0] | (p[1] << 8);
}

size_t tableEntries (juce::uint8 flags)
{
    // The low three bits n stand for 2^(n + 1) colours: 0 gives 2 entries, 7 gives 256. Callers
    // multiply by 3 for the bytes of each entry.
    return (size_t) 2 << (flags & 7);
}

/** Skips a chain of sub-blocks starting at `position`; false when it runs past the end. */
bool skipSubBlocks (const juce::uint8* data, size_t size, size_t& position)
{
    while (position < size)
    {
        auto length = (size_t) data[position++];

        if (length == 0)
            return true;

        // Written as a subtraction because position is at most size here, so it cannot wrap.
        if (size - position < length)
            return false;

        position += length;
    }

    return false;
}

/** giflib reads through this; a read past the end comes up short, which giflib takes for
    a cut file.
*/
struct MemorySource
{
    const juce::uint8* data;
    size_t size;
    size_t position = 0;
};

int readFromMemory (GifFileType* file, GifByteType* buffer, int length)
{
    auto* source = static_cast<MemorySource*> (file->UserData);
    // A negative length becomes 0 before the cast, which would otherwise turn it into a huge
    // count. With 3 bytes left and 10 asked for, 3 are copied and returned.
    auto count = std::min ((size_t) std::max (length, 0), source->size - source->position);
    std::memcpy (buffer, source->data + source->position, count);
    source->position += count;
    return (int) count;
}

// Closes the file on each return path of decodeFirstFrame. The error code is dropped, as closing a
// file that was just read can lose no data.
struct CloseGif
{
    void operator() (GifFileType* file) const
    {
        int error = 0;
        DGifCloseFile (file, &error);
    }
};

using GifFile = std::unique_ptr<GifFileType, CloseGif>;

// The order in which an interlaced GIF stores its rows: four passes over the picture.
std::vector<int> rowOrder (int height, bool interlaced)
{
    std::vector<int> rows;
    rows.reserve ((size_t) height);

    if (! interlaced)
    {
        for (int row = 0; row < height; ++row)
            rows.push_back (row);

        return rows;
    }

    static constexpr int starts[] = { 0, 4, 2, 1 };
    static constexpr int steps[] = { 8, 8, 4, 2 };

    // A height of 10 gives rows 0, 8, then 4, then 2, 6, then 1, 3, 5, 7, 9, so each row appears
    // once.
    for (int pass = 0; pass < 4; ++pass)
        for (int row = starts[pass]; row < height; row += steps[pass])
            rows.push_back (row);

    return rows;
}

void colourRow (const GifPixelType* indices, int width, const ColorMapObject& colours, int transparentIndex,
                juce::uint8* pixel)
{
    for (int x = 0; x < width; ++x, pixel += 4)
    {
        const int index = indices[x];

        // Indices are unsigned bytes, so a transparentIndex of -1 matches none of them. The second
        // test keeps the lookup inside a table of fewer than 256 colours.
        if (index == transparentIndex || index >= colours.ColorCount)
        {
            pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
            continue;
        }

        const auto& colour = colours.Colors[index];
        pixel[0] = colour.Blue;
        pixel[1] = colour.Green;
        pixel[2] = colour.Red;
        pixel[3] = 0xff;
    }
}

bool readImage (GifFileType* file, const Frame& frame, int transparentIndex, juce::uint8* destination,
                size_t lineStride)
{
    if (DGifGetImageDesc (file) == GIF_ERROR)
        return false;

    const auto& image = file->Image;

    // Lines are read and placed by the frame's size. Another width would shift every following row
    // within the pixel stream, and another height would leave rows missing.
    if (image.Width != frame.width || image.Height != frame.height)
        return false;

    // The picture's own table wins over the one shared by the whole file.
    const auto* colours = image.ColorMap != nullptr ? image.ColorMap : file->SColorMap;

    if (colours == nullptr || colours->Colors == nullptr)
        return false;

    std::vector<GifPixelType> indices ((size_t) frame.width);

    for (auto row : rowOrder (frame.height, image.Interlace))
    {
        // giflib hands lines over in the order they are stored, so row decides where each one
        // lands, not the count of lines read.
        if (DGifGetLine (file, indices.data(), frame.width) == GIF_ERROR)
            return false;

        colourRow (indices.data(), frame.width, *colours, transparentIndex, destination + lineStride * (size_t) row);
    }

    return true;
}
} // namespace

std::optional<Frame> findFirstFrame (const juce::uint8* data, size_t size)
{
    // The signature takes 6 bytes and the screen descriptor 7, so the flags at offset 10 need no
    // further check.
    if (data == nullptr || size < 13)
        return {};

    if (std::memcmp (data, "GIF87a", 6) != 0 && std::memcmp (data, "GIF89a", 6) != 0)
        return {};

    size_t position = 13;
    auto screenFlags = data[10];
    auto hasTable = (screenFlags & 0x80) != 0;

    if (hasTable)
        position += 3 * tableEntries (screenFlags);

    while (position < size)
    {
        auto introducer = data[position++];

        if (introducer == 0x21)
        {
            if (position >= size)
                return {};

            // Steps over the extension's label; a chain of sub-blocks follows whatever the label
            // is.
            ++position;

            if (! skipSubBlocks (data, size, position))
                return {};
        }
        else if (introducer == 0x2c)
        {
            // Nine descriptor bytes and at least one after them. Width and height lie at offsets 4
            // and 6, behind the left and top position; the bytes 40 01 (hex) read as 320.
            if (size - position < 10)
                return {};

            Frame frame { littleEndian16 (data + position + 4), littleEndian16 (data + position + 6) };
            auto flags = data[position + 8];
            position += 9;

            if ((flags & 0x80) != 0)
            {
                hasTable = true;
                position += 3 * tableEntries (flags);
            }

            // A colour table may have carried position past the end, so it is compared again
            // before the code size is read.
            if (! hasTable || position >= size)
                return {};

            auto minimumCodeSize = data[position];

            if (minimumCodeSize < 1 || minimumCodeSize > 8)
                return {};

            return frame;
        }
        else
        {
            return {};
        }
    }

    return {};
}

bool decodeFirstFrame (const juce::uint8* data, size_t size, const Frame& frame, juce::uint8* destination,
                       size_t lineStride)
{
    if (data == nullptr || destination == nullptr || frame.width < 1 || frame.height < 1
        || lineStride < 4 * (size_t) frame.width)
        return false;

    // Declared before file and so destroyed after it: giflib keeps this address until it is
    // closed.
    MemorySource source { data, size };
    int error = 0;
    GifFile file (DGifOpen (&source, readFromMemory, &error));

    if (file == nullptr)
        return false;

    int transparentIndex = -1;

    for (;;)
    {
        GifRecordType type = UNDEFINED_RECORD_TYPE;

        if (DGifGetRecordType (file.get(), &type) == GIF_ERROR)
            return false;

        if (type == IMAGE_DESC_RECORD_TYPE)
            return readImage (file.get(), frame, transparentIndex, destination, lineStride);

        if (type != EXTENSION_RECORD_TYPE)
            return false;

        int code = 0;
        GifByteType* block = nullptr;

        if (DGifGetExtension (file.get(), &code, &block) == GIF_ERROR)
            return false;

        // The graphic control block: flags, delay (2 bytes), transparent index. The last one
        // before the frame applies.
        if (code == GRAPHICS_EXT_FUNC_CODE && block != nullptr && block[0] >= 4)
            transparentIndex = (block[1] & 1) != 0 ? block[4] : -1;

        // The extension's remaining sub-blocks have to be read up to the null block before giflib
        // can find the next record.
        while (block != nullptr)
            if (DGifGetExtensionNext (file.get(), &block) == GIF_ERROR)
                return false;
    }
}
} // namespace velm::gif
