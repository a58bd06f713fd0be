// Draws the program's icon for the desktop: the maker's disc on a transparent square,
// one PNG per size in the layout of the hicolor theme.
//
//     velm-app-icon OUTPUT_FOLDER SIZE...   writes OUTPUT_FOLDER/<SIZE>x<SIZE>/apps/orvo-velm.png

#include "LogoMark.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace
{
juce::Image drawIcon (int size)
{
    juce::Image image (juce::Image::ARGB, size, size, true);
    juce::Graphics g (image);

    // The theme's icons keep a little air around their shape; a tiny icon cannot spare it.
    auto inset = size >= 32 ? (float) size / 16.0f : 0.5f;
    velm::tools::drawLogoMark (g, juce::Rectangle<float> ((float) size, (float) size).reduced (inset));
    return image;
}

bool writeIcon (const juce::File& folder, int size)
{
    auto target =
        folder.getChildFile (juce::String (size) + "x" + juce::String (size)).getChildFile ("apps/orvo-velm.png");

    if (! target.getParentDirectory().createDirectory())
        return false;

    target.deleteFile();
    juce::FileOutputStream stream (target);
    return stream.openedOk() && juce::PNGImageFormat().writeImageToStream (drawIcon (size), stream);
}
} // namespace

int main (int argc, char** argv)
{
    if (argc < 3)
    {
        std::cerr << "usage: velm-app-icon OUTPUT_FOLDER SIZE...\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));

    for (int i = 2; i < argc; ++i)
    {
        auto size = juce::String (argv[i]).getIntValue();

        if (size < 16 || size > 1024 || ! writeIcon (folder, size))
        {
            std::cerr << "could not write the " << argv[i] << " px icon into " << folder.getFullPathName() << "\n";
            return 1;
        }
    }

    return 0;
}
