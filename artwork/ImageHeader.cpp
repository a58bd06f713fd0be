/*
 * Takes format and size from an image's leading bytes by trying PNG, JPEG and GIF in turn; each
 * reader checks its own signature and returns empty on a mismatch. A damaged PNG or JPEG falls
 * through to the GIF reader, which turns it down by signature. GIF sizes come from the block walk
 * that decoding also uses, so both settle on the same frame.
 */
#include "artwork/ImageHeader.h"

#include "artwork/ImageGif.h"

#include <cstring>

namespace velm
{
namespace
{
using Bytes = const juce::uint8*;

juce::int64 bigEndian16 (Bytes p)
{
    return (juce::int64) ((p[0] << 8) | p[1]);
}

juce::int64 bigEndian32 (Bytes p)
{
    // Each byte is widened before its shift, so a first byte of 0x80 or more gives a large
    // positive value, not a negative one.
    return ((juce::int64) p[0] << 24) | ((juce::int64) p[1] << 16) | ((juce::int64) p[2] << 8) | (juce::int64) p[3];
}

std::optional<ImageHeader> readPng (Bytes data, size_t size)
{
    static constexpr juce::uint8 signature[] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n' };

    // The signature (8), chunk length (4), chunk type (4), width (4) and height (4) make 24 bytes.
    if (size < 24 || std::memcmp (data, signature, sizeof (signature)) != 0)
        return {};

    if (bigEndian32 (data + 8) != 13 || std::memcmp (data + 12, "IHDR", 4) != 0)
        return {};

    return ImageHeader { ImageHeader::Format::png, bigEndian32 (data + 16), bigEndian32 (data + 20) };
}

bool isStartOfFrame (juce::uint8 marker)
{
    // C4 (Huffman tables), C8 (reserved) and CC (arithmetic conditioning) share the range.
    return marker >= 0xc0 && marker <= 0xcf && marker != 0xc4 && marker != 0xc8 && marker != 0xcc;
}

// These markers have no length field; the two bytes after them belong to whatever comes next.
bool standsAlone (juce::uint8 marker)
{
    return marker == 0x01 || (marker >= 0xd0 && marker <= 0xd7);
}

// Markers are found as libjpeg finds them: bytes before an FF are skipped, FF fill bytes
// and stuffed FF 00 pairs too, so both agree on which start-of-frame comes first.
std::optional<ImageHeader> readJpeg (Bytes data, size_t size)
{
    if (size < 4 || data[0] != 0xff || data[1] != 0xd8)
        return {};

    size_t position = 2;

    for (;;)
    {
        while (position < size && data[position] != 0xff)
            ++position;

        while (position < size && data[position] == 0xff)
            ++position;

        if (position >= size)
            return {};

        auto marker = data[position++];

        if (marker == 0x00 || standsAlone (marker))
            continue;

        // A second start of image, the end of the image or the start of scan data before any
        // start-of-frame: there is no size to take.
        if (marker == 0xd8 || marker == 0xd9 || marker == 0xda)
            return {};

        if (size - position < 2)
            return {};

        // The length counts its own two bytes, so less than 2 is invalid, and adding it to
        // position lands just past the segment.
        auto length = (size_t) bigEndian16 (data + position);

        if (length < 2 || size - position < length)
            return {};

        if (isStartOfFrame (marker))
        {
            // Length (2), precision (1), height (2), width (2) and component count (1) make 8
            // bytes; height comes before width.
            if (length < 8)
                return {};

            return ImageHeader { ImageHeader::Format::jpeg, bigEndian16 (data + position + 5),
                                 bigEndian16 (data + position + 3) };
        }

        position += length;
    }
}

std::optional<ImageHeader> readGif (Bytes data, size_t size)
{
    if (auto frame = gif::findFirstFrame (data, size))
        return ImageHeader { ImageHeader::Format::gif, frame->width, frame->height };

    return {};
}
} // namespace

std::optional<ImageHeader> readImageHeader (const void* data, size_t size)
{
    if (data == nullptr)
        return {};

    auto bytes = static_cast<Bytes> (data);

    if (auto png = readPng (bytes, size))
        return png;

    if (auto jpeg = readJpeg (bytes, size))
        return jpeg;

    return readGif (bytes, size);
}

bool hasAcceptedSize (const ImageHeader& header, int maxSide)
{
    return header.width >= 1 && header.width <= maxSide && header.height >= 1 && header.height <= maxSide;
}
} // namespace velm
