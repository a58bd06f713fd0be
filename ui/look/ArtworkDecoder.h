#pragma once

#include "artwork/ImageCache.h"

#include <juce_graphics/juce_graphics.h>

namespace velm::ui
{
/** A picture of the image cache as the pages draw it. */
class ArtworkImage final : public DecodedImage
{
public:
    explicit ArtworkImage (juce::Image picture) : image (std::move (picture)) {}

    int getWidth() const override { return image.getWidth(); }
    int getHeight() const override { return image.getHeight(); }

    const juce::Image& getImage() const { return image; }

private:
    juce::Image image;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArtworkImage)
};

/** Decodes the bytes of a PNG, JPEG or GIF file into an ARGB image of the header's size;
    an image wider than `maxWidth` is scaled down to `maxWidth` wide, keeping its shape,
    with high-quality resampling. nullptr when the file is damaged or cut short.
*/
DecodedImage::Ptr decodeArtwork (const juce::MemoryBlock& bytes, const ImageHeader& header, int maxWidth = 900);

/** decodeArtwork as the decoder the image cache is given. */
ImageDecoder artworkDecoder (int maxWidth = 900);

/** The image a cached picture holds; a null image for nullptr or another kind of picture. */
juce::Image artworkImage (const DecodedImage::Ptr& picture);

/** The artwork for `url`: the cache's picture as an image, or a null image while it is
    not in memory.
*/
juce::Image artwork (ImageCache& cache, const juce::String& url);
} // namespace velm::ui
