/*
 * Draws a fixed caption through paintEyebrow; as the text never changes, its buffered image can be
 * reused between paints.
 */
#include "ui/widgets/Label.h"

#include "ui/look/Palette.h"
#include "ui/look/TextLayout.h"

namespace velm::ui
{
Label::Label (const juce::String& captionText) : text (captionText)
{
    setInterceptsMouseClicks (false, false);
    setBufferedToImage (true);
}

void Label::paint (juce::Graphics& g)
{
    paintEyebrow (g, text, getLocalBounds().toFloat(), Palette::ink.withAlpha ((juce::uint8) 0x73));
}
} // namespace velm::ui
