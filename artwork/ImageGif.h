#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace velm::gif
{
/** The first picture of a GIF file: the one a decoder builds. */
struct Frame
{
    int width = 0;
    int height = 0;
};

/** Walks the file's blocks up to the first image descriptor without decoding anything.
    Empty when the signature is not "GIF87a"/"GIF89a", a block runs past the end, no colour
    table applies, the code size is outside 1 ... 8, or an unknown block comes first.
*/
std::optional<Frame> findFirstFrame (const juce::uint8* data, size_t size);

/** Decodes the first frame with giflib into rows of premultiplied BGRA; later frames are
    never read. Pixels with the transparent index, or an index past the colour table, come
    out clear. False when the file is damaged or cut before the frame's last pixel, or its
    first frame is not of `frame`'s size.
*/
bool decodeFirstFrame (const juce::uint8* data, size_t size, const Frame& frame, juce::uint8* destination,
                       size_t lineStride);
} // namespace velm::gif
