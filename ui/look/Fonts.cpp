/*
 * Builds the client's fonts from typefaces embedded in the binary and measures text set in them.
 * uiFont and monoFont choose a face and share sizedFont, which applies height and letter spacing.
 * The faces are created on first use and kept in function statics, so later calls only make a
 * light font object around them.
 */
#include "ui/look/Fonts.h"

#include "BinaryData.h"

#include <array>

namespace velm::ui
{
namespace
{
juce::Typeface::Ptr faceFromResource (const char* data, int size)
{
    return juce::Typeface::createSystemTypefaceFor (data, (size_t) size);
}

// The order must match the values of FontWeight, which uiFont uses as an unchecked index.
const std::array<juce::Typeface::Ptr, 5>& archivoFaces()
{
    static const std::array<juce::Typeface::Ptr, 5> faces {
        faceFromResource (BinaryData::ArchivoRegular_ttf, BinaryData::ArchivoRegular_ttfSize),
        faceFromResource (BinaryData::ArchivoMedium_ttf, BinaryData::ArchivoMedium_ttfSize),
        faceFromResource (BinaryData::ArchivoSemiBold_ttf, BinaryData::ArchivoSemiBold_ttfSize),
        faceFromResource (BinaryData::ArchivoBold_ttf, BinaryData::ArchivoBold_ttfSize),
        faceFromResource (BinaryData::ArchivoExtraBold_ttf, BinaryData::ArchivoExtraBold_ttfSize)
    };
    return faces;
}

const juce::Typeface::Ptr& plexMonoSemiBold()
{
    static const auto face =
        faceFromResource (BinaryData::IBMPlexMonoSemiBold_ttf, BinaryData::IBMPlexMonoSemiBold_ttfSize);
    return face;
}

juce::Font sizedFont (const juce::Typeface::Ptr& face, float size, float tracking)
{
    juce::Font font (face);
    font.setHeight (size);

    // The factor is relative to the height the font reports, so the added space is
    // tracking x size pixels even where the framework limits the height.
    if (tracking != 0.0f)
        font.setExtraKerningFactor (size * tracking / font.getHeight());

    return font;
}
} // namespace

juce::Font uiFont (float size, FontWeight weight, float tracking)
{
    return sizedFont (archivoFaces()[(size_t) weight], size, tracking);
}

juce::Font monoFont (float size, float tracking)
{
    return sizedFont (plexMonoSemiBold(), size, tracking);
}

float textWidth (const juce::Font& font, const juce::String& text)
{
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    // The arguments take every glyph from the first on and count whitespace, so trailing spaces
    // add to the width.
    return glyphs.getBoundingBox (0, -1, true).getWidth();
}
} // namespace velm::ui
