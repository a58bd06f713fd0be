#include "artwork/ImagePixels.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace
{
void require (bool condition)
{
    if (! condition)
        std::abort();
}

// Keeps each run quick; the size rule itself does not depend on the limit.
constexpr int largestSide = 1024;
constexpr juce::int64 largestArea = 1 << 18;
} // namespace

// Any bytes: the header reader stays inside them, and a picture it accepts decodes into a
// buffer of exactly the stated size without reading or writing outside either.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace velm;

    auto header = readImageHeader (data, size);

    if (! header)
        return 0;

    require (header->width >= 0 && header->width <= 0xffffffffll);
    require (header->height >= 0 && header->height <= 0xffffffffll);
    require (header->format == ImageHeader::Format::png || (header->width <= 0xffff && header->height <= 0xffff));

    if (! hasAcceptedSize (*header, largestSide) || header->width * header->height > largestArea)
        return 0;

    const auto lineStride = 4 * (size_t) header->width;
    std::vector<juce::uint8> pixels (lineStride * (size_t) header->height);
    decodeImagePixels (data, size, *header, pixels.data(), lineStride);
    return 0;
}
