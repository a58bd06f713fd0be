#pragma once

#include "artwork/ImageHeader.h"

#include <functional>
#include <memory>

namespace velm
{
/** A picture the image cache keeps and hands out. The core knows only its size; what it
    holds (pixels in the user interface's own type) belongs to whoever decoded it.
*/
class DecodedImage
{
public:
    using Ptr = std::shared_ptr<const DecodedImage>;

    virtual ~DecodedImage() = default;
    virtual int getWidth() const = 0;
    virtual int getHeight() const = 0;
};

/** Turns the bytes of an image file into a picture; nullptr when they cannot be decoded.
    The header is the one read from these bytes, with a size the cache has accepted. Runs
    on the cache's pool threads, several at once, so it must not touch shared state.
*/
using ImageDecoder = std::function<DecodedImage::Ptr (const juce::MemoryBlock& bytes, const ImageHeader& header)>;
} // namespace velm
