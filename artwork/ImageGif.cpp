#include "artwork/ImageGif.h"

#include <cstring>
#include <vector>

namespace velm::gif
{
namespace
{
constexpr int maxCodes = 4096;

int littleEndian16 (const juce::uint8* p)
{
    return p[0] | (p[1] << 8);
}

int tableEntries (juce::uint8 flags)
{
    return 2 << (flags & 7);
}

/** Skips a chain of sub-blocks starting at `position`; false when it runs past the end. */
bool skipSubBlocks (const juce::uint8* data, size_t size, size_t& position)
{
    while (position < size)
    {
        auto length = (size_t) data[position++];

        if (length == 0)
            return true;

        if (size - position < length)
            return false;

        position += length;
    }

    return false;
}

/** Reads LSB-first codes across the frame's data sub-blocks without copying them. */
class CodeReader
{
public:
    CodeReader (const juce::uint8* d, size_t s, size_t start) : data (d), size (s), position (start) {}

    /** The next code of `width` bits; -1 when the blocks end first. */
    int next (int width)
    {
        while (bitCount < width)
        {
            if (blockLeft == 0)
            {
                if (ended || position >= size || data[position] == 0)
                {
                    ended = true;
                    return -1;
                }

                blockLeft = data[position++];
            }

            if (position >= size)
            {
                ended = true;
                return -1;
            }

            bits |= (juce::uint32) data[position++] << bitCount;
            bitCount += 8;
            --blockLeft;
        }

        auto code = (int) (bits & ((1u << width) - 1));
        bits >>= width;
        bitCount -= width;
        return code;
    }

private:
    const juce::uint8* data;
    size_t size;
    size_t position;
    size_t blockLeft = 0;
    juce::uint32 bits = 0;
    int bitCount = 0;
    bool ended = false;
};

/** Places decoded colour indices row by row, in the order of the four interlace passes
    when the frame is interlaced.
*/
class PixelWriter
{
public:
    PixelWriter (const juce::uint8* data, const Frame& f, juce::uint8* destination, size_t stride)
        : frame (f), palette (data + f.paletteOffset), rowStart (destination), lineStride (stride)
    {
    }

    bool isFull() const { return row >= frame.height; }

    void put (int index)
    {
        auto* pixel = rowStart + lineStride * (size_t) row + 4 * (size_t) column;

        if (index == frame.transparentIndex || index >= frame.paletteSize)
        {
            pixel[0] = pixel[1] = pixel[2] = pixel[3] = 0;
        }
        else
        {
            auto* rgb = palette + 3 * index;
            pixel[0] = rgb[2];
            pixel[1] = rgb[1];
            pixel[2] = rgb[0];
            pixel[3] = 0xff;
        }

        if (++column == frame.width)
        {
            column = 0;
            nextRow();
        }
    }

private:
    void nextRow()
    {
        if (! frame.interlaced)
        {
            ++row;
            return;
        }

        static constexpr int starts[] = { 0, 4, 2, 1 };
        static constexpr int steps[] = { 8, 8, 4, 2 };

        row += steps[pass];

        while (row >= frame.height && pass < 3)
            row = starts[++pass];
    }

    const Frame& frame;
    const juce::uint8* palette;
    juce::uint8* rowStart;
    size_t lineStride;
    int row = 0;
    int column = 0;
    int pass = 0;
};
} // namespace

std::optional<Frame> findFirstFrame (const juce::uint8* data, size_t size)
{
    if (data == nullptr || size < 13)
        return {};

    if (std::memcmp (data, "GIF87a", 6) != 0 && std::memcmp (data, "GIF89a", 6) != 0)
        return {};

    Frame frame;
    size_t position = 13;
    auto screenFlags = data[10];

    if ((screenFlags & 0x80) != 0)
    {
        frame.paletteOffset = position;
        frame.paletteSize = tableEntries (screenFlags);
        position += 3 * (size_t) frame.paletteSize;
    }

    while (position < size)
    {
        auto introducer = data[position++];

        if (introducer == 0x21)
        {
            if (position >= size)
                return {};

            auto label = data[position++];

            if (label == 0xf9 && position + 5 <= size && data[position] >= 4)
                frame.transparentIndex = (data[position + 1] & 1) != 0 ? data[position + 4] : -1;

            if (! skipSubBlocks (data, size, position))
                return {};
        }
        else if (introducer == 0x2c)
        {
            if (size - position < 10)
                return {};

            frame.width = littleEndian16 (data + position + 4);
            frame.height = littleEndian16 (data + position + 6);
            auto flags = data[position + 8];
            frame.interlaced = (flags & 0x40) != 0;
            position += 9;

            if ((flags & 0x80) != 0)
            {
                frame.paletteOffset = position;
                frame.paletteSize = tableEntries (flags);
                position += 3 * (size_t) frame.paletteSize;
            }

            if (frame.paletteSize == 0 || position >= size)
                return {};

            frame.minimumCodeSize = data[position++];
            frame.dataOffset = position;

            if (frame.minimumCodeSize < 1 || frame.minimumCodeSize > 8)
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

bool decodeFrame (const juce::uint8* data, size_t size, const Frame& frame, juce::uint8* destination, size_t lineStride)
{
    if (frame.width < 1 || frame.height < 1 || frame.minimumCodeSize < 1 || frame.minimumCodeSize > 8
        || frame.dataOffset > size || frame.paletteOffset + 3 * (size_t) frame.paletteSize > size)
        return false;

    // An entry is an earlier code plus one index. Its prefix is always a smaller code, so
    // the walk down a chain ends within maxCodes steps.
    std::vector<juce::uint16> prefix (maxCodes);
    std::vector<juce::uint8> suffix (maxCodes), first (maxCodes), stack (maxCodes + 1);

    const int clearCode = 1 << frame.minimumCodeSize;
    const int endCode = clearCode + 1;

    for (int code = 0; code < clearCode; ++code)
        suffix[(size_t) code] = first[(size_t) code] = (juce::uint8) code;

    CodeReader reader (data, size, frame.dataOffset);
    PixelWriter writer (data, frame, destination, lineStride);
    int width = frame.minimumCodeSize + 1;
    int nextCode = clearCode + 2;
    int previous = -1;

    while (! writer.isFull())
    {
        auto code = reader.next (width);

        if (code < 0 || code == endCode)
            return false;

        if (code == clearCode)
        {
            width = frame.minimumCodeSize + 1;
            nextCode = clearCode + 2;
            previous = -1;
            continue;
        }

        if (previous < 0)
        {
            if (code >= clearCode)
                return false;

            writer.put (code);
            previous = code;
            continue;
        }

        if (code > nextCode || (code == nextCode && nextCode >= maxCodes))
            return false;

        if (nextCode < maxCodes)
        {
            auto added = (size_t) nextCode;
            prefix[added] = (juce::uint16) previous;
            first[added] = first[(size_t) previous];
            // A code that names this very entry ends with its own first index.
            suffix[added] = first[(size_t) code];

            if (++nextCode == (1 << width) && width < 12)
                ++width;
        }

        size_t depth = 0;
        auto walk = code;

        for (; walk >= clearCode; walk = prefix[(size_t) walk])
            stack[depth++] = suffix[(size_t) walk];

        stack[depth++] = (juce::uint8) walk;

        while (depth > 0 && ! writer.isFull())
            writer.put (stack[--depth]);

        previous = code;
    }

    return true;
}
} // namespace velm::gif
