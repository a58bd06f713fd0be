#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velm::ui
{
/** A linear gradient across `area` at `degrees` as a web style sheet defines one: 0 runs
    upwards, 90 to the right, 180 downwards, with the end points placed so that the corners
    lie on the first and last stops.
*/
juce::ColourGradient angledGradient (juce::Rectangle<float> area, float degrees, juce::Colour from, juce::Colour to);

/** The flat card of large panels: warm gradient, amber glow from the top-left corner,
    sienna outline and an amber-to-gold highlight line along the top.
*/
void paintCardSurface (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius);

/** Draws the picture stretched into area at the given resampling quality, at full opacity.
    The resampled pixels are kept for the next repaint of the same picture in the same place.
*/
void drawPictureStretched (juce::Graphics& g, const juce::Image& picture, juce::Rectangle<float> area,
                           juce::Graphics::ResamplingQuality quality);

/** The surface of cards that lift on hover; `hover` runs 0..1 and strengthens the outline. */
void paintRaisedSurface (juce::Graphics& g, juce::Rectangle<float> area, float hover);

/** Hover feedback of list rows; draws nothing at amount 0. */
void paintHoverHalo (juce::Graphics& g, juce::Rectangle<float> area, float amount);

/** The dark well that holds a product's artwork, the image fitted inside and scaled by `zoom`. */
void paintArtWell (juce::Graphics& g, juce::Rectangle<float> area, const juce::Image& image, float zoom);

/** Dashed placeholder with a short text, shown when a product has no artwork. */
void paintMonogram (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text);

/** A thumbnail that covers its box; of the vertical overflow 20 % is cut at the top. */
void paintCoverImage (juce::Graphics& g, juce::Rectangle<float> area, const juce::Image& image, float cornerRadius);

/** The shaded strip at the foot of a card, rounded at its bottom corners only. */
void paintFooterBand (juce::Graphics& g, juce::Rectangle<float> area, float cornerRadius);

/** Round avatar or badge with centred initials. */
void paintAmberDisc (juce::Graphics& g, juce::Rectangle<float> area, const juce::String& text);
} // namespace velm::ui
