/*
 * Paints a clickable picture card whose look follows the hover amount, from 0 at rest to 1. The
 * picture is looked up by its address on each paint, so the card needs no state for loading.
 */
#include "ui/cards/ArtCard.h"

#include "ui/look/ArtworkDecoder.h"
#include "ui/look/Palette.h"
#include "ui/look/Surfaces.h"

namespace velm::ui
{
ArtCard::ArtCard (ImageCache& imageCache) : Clickable (0.3f), images (imageCache) {}

void ArtCard::setImageUrl (const juce::String& url)
{
    imageUrl = url;
    repaint();
}

void ArtCard::paint (juce::Graphics& g)
{
    auto a = hoverAmount();
    // The top moves from 3 to 1 while the height stays 4 px below the component's, which keeps the
    // outline inside the bounds at both ends.
    juce::Rectangle<float> card (1.0f, 3.0f - 2.0f * a, juce::jmax ((float) getWidth() - 2.0f, 0.0f),
                                 juce::jmax ((float) getHeight() - 4.0f, 0.0f));
    juce::Path path;
    path.addRoundedRectangle (card, 12.0f);

    auto image = artwork (images, imageUrl);

    if (image.isValid() && card.getWidth() > 0.0f)
    {
        juce::Graphics::ScopedSaveState saved (g);
        // Rounds the picture's corners and cuts off what reaches below the card.
        g.reduceClipRegion (path);
        // A 600 x 400 picture on a card 300 wide is drawn 200 high.
        auto height = card.getWidth() * (float) image.getHeight() / (float) image.getWidth();
        drawPictureStretched (g, image, card.withHeight (height), juce::Graphics::highResamplingQuality);
        g.setColour (withClampedAlpha (Palette::white, 0.06f * a));
        g.fillPath (path);
    }
    else
    {
        g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x0a));
        g.fillPath (path);
    }

    g.setColour (Palette::sienna.withAlpha ((juce::uint8) 0x38)
                     .interpolatedWith (Palette::sienna.withAlpha ((juce::uint8) 0x99), a));
    g.strokePath (path, juce::PathStrokeType (1.0f));
}
} // namespace velm::ui
