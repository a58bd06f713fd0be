/*
 * Turns encoded artwork into JUCE images and back out of the cache's picture type. decodeArtwork
 * decodes at full size and shrinks afterwards; artworkDecoder binds a width limit to it, and
 * artwork reads the finished picture back through artworkImage.
 */
#include "ui/look/ArtworkDecoder.h"

#include "artwork/ImagePixels.h"

namespace velm::ui
{
DecodedImage::Ptr decodeArtwork (const juce::MemoryBlock& bytes, const ImageHeader& header, int maxWidth)
{
    if (header.width < 1 || header.height < 1 || header.width > 65535 || header.height > 65535 || maxWidth < 1)
        return {};

    const auto width = (int) header.width;
    const auto height = (int) header.height;
    // The pixels start uncleared; a failed decode drops the image, so they are never shown.
    juce::Image image (juce::Image::ARGB, width, height, false, juce::SoftwareImageType());

    {
        const juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);

        // The decoder writes straight into the image's rows, which requires four bytes per pixel.
        if (pixels.pixelStride != 4
            || ! decodeImagePixels (bytes.getData(), bytes.getSize(), header, pixels.data, (size_t) pixels.lineStride))
            return {};
    }

    // With a limit of 900, 1800 x 1200 becomes 900 x 600. A 4000 x 1 strip would round to height
    // 0, so one pixel is kept.
    if (width > maxWidth)
        image = image.rescaled (maxWidth, juce::jmax (1, juce::roundToInt (height * (double) maxWidth / width)),
                                juce::Graphics::highResamplingQuality);

    return std::make_shared<ArtworkImage> (std::move (image));
}

ImageDecoder artworkDecoder (int maxWidth)
{
    return [maxWidth] (const juce::MemoryBlock& bytes, const ImageHeader& header) {
        return decodeArtwork (bytes, header, maxWidth);
    };
}

juce::Image artworkImage (const DecodedImage::Ptr& picture)
{
    if (auto* artworkPicture = dynamic_cast<const ArtworkImage*> (picture.get()))
        return artworkPicture->getImage();

    return {};
}

juce::Image artwork (ImageCache& cache, const juce::String& url)
{
    return artworkImage (cache.get (url));
}
} // namespace velm::ui
