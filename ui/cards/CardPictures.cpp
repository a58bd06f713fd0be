/*
 * Paints shadow, picture and outline from back to front, so each layer covers the one before.
 */
#include "ui/cards/CardPictures.h"

#include "ui/look/Palette.h"

namespace velm::ui
{
void paintCollagePicture (juce::Graphics& g, const juce::Image& image, juce::Rectangle<float> box, float shadowDrop,
                          float radius, bool outlined)
{
    g.setColour (Palette::black.withAlpha ((juce::uint8) 0x73));
    g.fillRoundedRectangle (box.getX() - 2.0f, box.getY() + shadowDrop, box.getWidth() + 4.0f, box.getHeight() + 2.0f,
                            radius);

    // Images are drawn with the opacity of the current colour, so without this the picture would
    // be as translucent as the shadow.
    g.setOpacity (1.0f);
    g.drawImage (image, box, juce::RectanglePlacement::stretchToFit);

    if (outlined)
    {
        g.setColour (Palette::sienna.withAlpha ((juce::uint8) 0x59));
        g.drawRoundedRectangle (box, radius - 1.0f, 1.0f);
    }
}
} // namespace velm::ui
