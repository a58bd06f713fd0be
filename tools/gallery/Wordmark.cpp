// Draws the maker's wordmark that resources/orvo-logo.png holds: an amber disc cut by the
// three bars of a level meter, then "Orvo" in Archivo ExtraBold. The background stays transparent,
// because the header paints the picture as a mask.

#include "LogoMark.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
constexpr int logoWidth = 866;
constexpr int logoHeight = 288;
constexpr float margin = 24.0f;
constexpr float discSize = 196.0f;
constexpr float gap = 34.0f;
const juce::String word = "Orvo";

juce::Image drawWordmark()
{
    using namespace velm::ui;

    juce::Image image (juce::Image::ARGB, logoWidth, logoHeight, true);
    juce::Graphics g (image);

    juce::Rectangle<float> disc (margin, ((float) logoHeight - discSize) / 2.0f, discSize, discSize);
    velm::tools::drawLogoMark (g, disc);

    auto textLeft = disc.getRight() + gap;
    auto room = (float) logoWidth - margin - textLeft;
    auto font = uiFont (100.0f, FontWeight::ExtraBold, -0.02f);
    font = uiFont (100.0f * room / textWidth (font, word), FontWeight::ExtraBold, -0.02f);

    // Centre the outline of the O, not the font's box, on the disc.
    juce::GlyphArrangement glyphs;
    glyphs.addLineOfText (font, word, textLeft, 0.0f);
    auto ink = glyphs.getBoundingBox (0, 1, false);
    glyphs.moveRangeOfGlyphs (0, -1, 0.0f, disc.getCentreY() - ink.getCentreY());

    g.setColour (Palette::inkStrong);
    glyphs.draw (g);
    return image;
}
} // namespace

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: velm-wordmark OUTPUT.png\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    auto output = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    output.deleteFile();
    juce::FileOutputStream stream (output);

    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (drawWordmark(), stream))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
