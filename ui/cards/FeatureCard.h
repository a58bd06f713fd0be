#pragma once

#include "artwork/ImageCache.h"
#include "ui/widgets/Clickable.h"

namespace velm::ui
{
/** The hero offer: art (an amber monogram disc, one picture or a fanned collage of up to
    three), an eyebrow, a title of up to two lines, a body of up to five, an optional value
    line, and a call to action with a sliding arrow above an optional footnote. The card
    rises 3 px when hovered. Pictures come from the image cache at paint time; one that is
    not loaded yet is left out.
*/
class FeatureCard final : public Clickable
{
public:
    struct Content
    {
        juce::String eyebrow;
        juce::String title;
        juce::String body;
        /** A large figure such as a price; empty hides the value line. */
        juce::String value;
        /** Small note right of the value. */
        juce::String valueNote;
        /** Drawn upper-cased with an arrow; empty hides it. */
        juce::String linkLabel;
        /** Small print under the link; empty hides it. */
        juce::String footnote;
        /** None: no art; one: a single picture; more: a collage of the first three. */
        juce::StringArray artUrls;
        /** When set, an amber disc with these initials replaces the art. */
        juce::String monogram;
        /** With a link shown, only the link area reacts to the mouse. */
        bool linkOnly = false;
    };

    explicit FeatureCard (ImageCache& images);

    void setContent (const Content& newContent);
    const Content& getContent() const noexcept { return content; }

    /** The height the card needs at `width`. */
    int preferredHeight (int width) const;

    bool hitTest (int x, int y) override;
    void paint (juce::Graphics& g) override;

private:
    void paintArt (juce::Graphics& g, float& y, float bottom, float hover);

    ImageCache& images;
    Content content;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FeatureCard)
};
} // namespace velm::ui
