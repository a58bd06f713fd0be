#pragma once

#include "artwork/ImageCache.h"
#include "ui/widgets/Clickable.h"

namespace velm::ui
{
/** An offer that is only a picture, drawn at the card's width from its top; a quiet tinted
    card stands in until the picture is loaded. It rises 2 px when hovered.
*/
class ArtCard final : public Clickable
{
public:
    explicit ArtCard (ImageCache& images);

    void setImageUrl (const juce::String& url);
    const juce::String& getImageUrl() const noexcept { return imageUrl; }

    void paint (juce::Graphics& g) override;

private:
    ImageCache& images;
    juce::String imageUrl;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (ArtCard)
};
} // namespace velm::ui
