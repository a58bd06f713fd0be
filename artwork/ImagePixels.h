#pragma once

#include "artwork/ImageHeader.h"

namespace velm
{
/** Decodes a PNG, JPEG or GIF file (the first frame of a GIF) into `header.height` rows
    of `header.width` pixels, 4 bytes each in the order blue, green, red, alpha, colour
    premultiplied by alpha: the memory layout of JUCE's ARGB images on little-endian
    machines. Rows start `lineStride` bytes apart (at least width × 4).

    `header` must be what readImageHeader read from these bytes, with a size the caller
    accepts; the destination holds exactly that size. False on any damage, a truncated
    file included; what was written by then is to be discarded. Never reads outside the
    input or writes outside the rows.
*/
bool decodeImagePixels (const void* data, size_t size, const ImageHeader& header, juce::uint8* destination,
                        size_t lineStride);
} // namespace velm
