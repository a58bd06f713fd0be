#pragma once

#include "artwork/ImageCache.h"
#include "ui/widgets/Clickable.h"

namespace velm::ui
{
/** A smaller offer in the library's side column, in one of three layouts: a bundle collage
    of up to three pictures over its text (kind "bundle" with pictures), a thumbnail beside
    its text (one picture), or text alone with a sliding arrow. It rises 2 px when hovered.
*/
class PromoCard final : public Clickable
{
public:
    struct Content
    {
        /** "bundle" selects the bundle layout when imageUrls holds a picture. */
        juce::String kind;
        juce::String eyebrow;
        juce::String title;
        juce::String body;
        /** Call-to-action label; empty hides it. */
        juce::String cta;
        /** The picture of the picture layout. */
        juce::String imageUrl;
        /** The bundle collage; the first three are used. */
        juce::StringArray imageUrls;
        /** The page hides the card while a feature card is shown. */
        bool onlyWithoutHero = false;
    };

    enum class Layout
    {
        bundle,
        picture,
        text
    };

    explicit PromoCard (ImageCache& images);

    void setContent (const Content& newContent);
    const Content& getContent() const noexcept { return content; }

    Layout layout() const;

    /** The height the card needs at `width`. */
    int preferredHeight (int width) const;

    void paint (juce::Graphics& g) override;

private:
    void paintBundle (juce::Graphics& g, juce::Rectangle<float> content, float hover);
    void paintPicture (juce::Graphics& g, juce::Rectangle<float> content, float hover);
    void paintText (juce::Graphics& g, juce::Rectangle<float> content, float hover);
    void paintCallToAction (juce::Graphics& g, juce::Rectangle<float> row, float hover);

    ImageCache& images;
    Content content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (PromoCard)
};
} // namespace velm::ui
