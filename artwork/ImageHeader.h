#pragma once

#include <juce_core/juce_core.h>

#include <cstddef>
#include <optional>

namespace velm
{
/** What the first bytes of an image file say: its format and the size a decoder will
    make of it. Read without decoding a pixel, so a picture can be refused before any
    memory is spent on it.
*/
struct ImageHeader
{
    enum class Format
    {
        png,
        jpeg,
        gif
    };

    Format format = Format::png;

    /** As the file states them; 64 bits hold every stated value without overflow. */
    juce::int64 width = 0;
    juce::int64 height = 0;
};

/** Reads the header of a PNG (the IHDR chunk), a JPEG (the first start-of-frame marker,
    found the way libjpeg finds it) or a GIF (the first frame's image descriptor, which is
    the picture a decoder builds). Empty when the bytes are none of these or end before
    the size. Never reads outside `size` bytes.
*/
std::optional<ImageHeader> readImageHeader (const void* data, size_t size);

/** True when both sides lie in 1 ... `maxSide`. */
bool hasAcceptedSize (const ImageHeader& header, int maxSide);
} // namespace velm
