#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace velm::gif
{
/** The first picture of a GIF file, as its blocks describe it. */
struct Frame
{
    int width = 0;
    int height = 0;
    bool interlaced = false;

    /** Offset and entry count of the colour table that applies (local, else global). */
    size_t paletteOffset = 0;
    int paletteSize = 0;

    /** From a graphic control extension before the frame; -1 when none. */
    int transparentIndex = -1;

    int minimumCodeSize = 0;

    /** Offset of the first data sub-block after the code size. */
    size_t dataOffset = 0;
};

/** Walks the file's blocks up to the first image descriptor. Empty when the signature is
    not "GIF87a"/"GIF89a", a block runs past the end, no colour table applies, the code
    size is outside 1 ... 8, or an unknown block comes first.
*/
std::optional<Frame> findFirstFrame (const juce::uint8* data, size_t size);

/** Decodes `frame` into rows of premultiplied BGRA. False when the code stream is invalid
    or ends before every pixel has been written.
*/
bool decodeFrame (const juce::uint8* data, size_t size, const Frame& frame, juce::uint8* destination,
                  size_t lineStride);
} // namespace velm::gif
