/*
 * Draws a check mark with wrapped text beside it; measuring and painting share the font, indent
 * and line limit, so they must change together.
 */
#include "ui/widgets/FactItem.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/look/TextLayout.h"

namespace velm::ui
{
namespace
{
constexpr int maxLines = 6;
constexpr float lineHeight = 19.5f;
constexpr float textIndent = 20.0f;

juce::Font factFont()
{
    return uiFont (13.5f, FontWeight::Regular, 0.0f);
}
} // namespace

FactItem::FactItem (const juce::String& factText) : text (factText) {}

int FactItem::preferredHeight (int width) const
{
    auto lines = wrapLines (text, (float) width - textIndent, factFont(), maxLines).size();
    // Three lines give 58.5, cut to 58, and 2 more make 60, so the spare pixels cover the lost
    // fraction.
    return (int) ((float) lines * lineHeight) + 2;
}

void FactItem::paint (juce::Graphics& g)
{
    juce::Path check;
    check.startNewSubPath (0.0f, 0.0f);
    check.lineTo (0.0f, 4.0f);
    check.lineTo (8.0f, 4.0f);
    // The turn tilts the L shape into a tick between x 3 and about 11.5, clear of the text at 20.
    check.applyTransform (juce::AffineTransform::rotation (juce::degreesToRadians (-45.0f)).translated (3.0f, 8.0f));
    g.setColour (Palette::sienna);
    g.strokePath (check, juce::PathStrokeType (1.5f));

    drawWrapped (g, text, { textIndent, 0.0f, juce::jmax ((float) getWidth() - textIndent, 0.0f), (float) getHeight() },
                 factFont(), Palette::ink.withAlpha ((juce::uint8) 0xc7), maxLines, lineHeight);
}
} // namespace velm::ui
