// Draws the demo store's product artwork into a folder:
//   velm-store-artwork tools/store/artwork
// The pictures are committed; run this again only to change them.

#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
// One row of the table below: the file to write, its size in pixels and what draw() needs to fill
// it.
struct Artwork
{
    // The extension also selects the encoder in main: "png" gives PNG, anything else JPEG.
    const char* name;
    int width;
    int height;
    // Colours are 0xAARRGGBB. This one is at the top edge and `to` at the bottom, while `accent`
    // colours the rings and waves.
    juce::uint32 from;
    juce::uint32 to;
    juce::uint32 accent;
    int waves;
};

// Product pictures are PNG, banners and the poster JPEG; verb, comp and the banners are wider than the
// 900 px the client keeps, so they exercise its scale-down.
const Artwork artworks[] = {
    { "velm-verb.png", 1800, 1200, 0xff1b2a49, 0xff4e6fae, 0xffe8eefb, 7 },
    { "velm-drift.png", 480, 480, 0xff0f3d3e, 0xff3fa39c, 0xffdaf5ef, 5 },
    { "velm-tape.png", 480, 480, 0xff4a2511, 0xffc2703d, 0xfffbe7d4, 3 },
    { "velm-comp.png", 1200, 800, 0xff2b2b2b, 0xff7c7c7c, 0xfff2c94c, 4 },
    { "velm-keys.png", 480, 480, 0xff3b1f4a, 0xff9b59b6, 0xfff3e5fa, 6 },
    { "velm-mod.png", 480, 480, 0xff1e3a2b, 0xff5fa36f, 0xffe3f6e8, 8 },
    { "velm-grain.png", 480, 480, 0xff40202a, 0xffb5475f, 0xfffbe2e7, 9 },
    { "velm-lab.png", 480, 480, 0xff202a40, 0xff4f8fcf, 0xffe0edfb, 2 },
    { "velm-prism.png", 480, 480, 0xff2e1f47, 0xffc76b8f, 0xfff9e4ee, 5 },
    { "velm-verb-banner.jpg", 1800, 600, 0xff1b2a49, 0xff4e6fae, 0xffe8eefb, 7 },
    { "velm-keys-banner.jpg", 1600, 500, 0xff3b1f4a, 0xff9b59b6, 0xfff3e5fa, 6 },
    { "velm-lab-banner.jpg", 1200, 400, 0xff202a40, 0xff4f8fcf, 0xffe0edfb, 2 },
    { "velm-mod-banner.jpg", 1200, 400, 0xff1e3a2b, 0xff5fa36f, 0xffe3f6e8, 8 },
    { "velm-grain-poster.jpg", 900, 560, 0xff40202a, 0xffb5475f, 0xfffbe2e7, 9 },
};

// Paints a vertical gradient, then five rings, then the waves over them. Radii, amplitudes and
// line widths are fractions of the height, so the motif keeps its proportions in wide banners and
// square pictures alike.
juce::Image draw (const Artwork& artwork)
{
    juce::Image image (juce::Image::RGB, artwork.width, artwork.height, true);
    juce::Graphics g (image);
    const auto w = (float) artwork.width;
    const auto h = (float) artwork.height;

    g.setGradientFill (
        juce::ColourGradient (juce::Colour (artwork.from), 0.0f, 0.0f, juce::Colour (artwork.to), 0.0f, h, false));
    g.fillAll();

    const juce::Colour accent (artwork.accent);
    const auto centre = juce::Point<float> (w * 0.72f, h * 0.5f);

    // Radii run from 0.09 to 0.45 of the height and opacity from 0.12 to 0.28, so the outer rings
    // are the stronger ones. They always fit vertically but may be cut off at the right: at 480 x
    // 480 the centre is at x = 345.6 and the largest radius is 216, which reaches 561.6.
    for (int ring = 1; ring <= 5; ++ring)
    {
        auto radius = h * 0.09f * (float) ring;
        g.setColour (accent.withAlpha (0.08f + 0.04f * (float) ring));
        g.drawEllipse (juce::Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre), h * 0.012f);
    }

    for (int wave = 0; wave < artwork.waves; ++wave)
    {
        juce::Path path;
        // Spreads the baselines evenly from 0.3 to 0.7 of the height; three waves sit at 0.3, 0.5
        // and 0.7. The jmax keeps a single wave from dividing by zero.
        auto baseline = h * (0.3f + 0.4f * (float) wave / (float) juce::jmax (1, artwork.waves - 1));
        auto amplitude = h * 0.05f * (1.0f + 0.3f * (float) (wave % 3));
        auto cycles = 1.5f + 0.5f * (float) wave;

        // A point every 4 pixels is enough for a smooth curve. Each width in the table is a
        // multiple of 4, so the last point falls exactly on the right edge.
        for (int x = 0; x <= artwork.width; x += 4)
        {
            // Adding the wave's index shifts each curve by one more radian, so that neighbours do
            // not all start at the same phase.
            auto y = baseline
                     + amplitude * std::sin (juce::MathConstants<float>::twoPi * cycles * (float) x / w + (float) wave);
            if (x == 0)
                path.startNewSubPath (0.0f, y);
            else
                path.lineTo ((float) x, y);
        }

        // Later waves are more opaque and the last one always reaches 0.75; with two waves the
        // values are 0.5 and 0.75.
        g.setColour (accent.withAlpha (0.25f + 0.5f * (float) (wave + 1) / (float) artwork.waves));
        g.strokePath (path,
                      juce::PathStrokeType (h * 0.006f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    }

    return image;
}
} // namespace

// Returns 2 for wrong usage, 1 when the folder or a picture cannot be written and 0 on success. It
// stops at the first failure, leaving the pictures already written in place.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: velm-store-artwork FOLDER\n";
        return 2;
    }

    // getChildFile also accepts an absolute path, so the argument may be either kind.
    const juce::File folder (juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]));

    if (! folder.createDirectory().wasOk())
    {
        std::cerr << "velm-store-artwork: cannot create " << folder.getFullPathName() << "\n";
        return 1;
    }

    for (auto& artwork : artworks)
    {
        auto file = folder.getChildFile (artwork.name);
        juce::PNGImageFormat png;
        juce::JPEGImageFormat jpeg;
        jpeg.setQuality (0.82f);
        // The cast gives both branches the common base type, which the conditional needs to yield
        // one reference.
        juce::ImageFileFormat& format = file.hasFileExtension ("png") ? (juce::ImageFileFormat&) png : jpeg;

        juce::MemoryOutputStream bytes;

        // Encoding goes to memory first, so a picture that fails to encode leaves an existing file
        // untouched.
        if (! format.writeImageToStream (draw (artwork), bytes)
            || ! file.replaceWithData (bytes.getData(), bytes.getDataSize()))
        {
            std::cerr << "velm-store-artwork: cannot write " << file.getFullPathName() << "\n";
            return 1;
        }

        std::cout << file.getFileName() << ": " << artwork.width << " x " << artwork.height << ", "
                  << bytes.getDataSize() << " bytes\n";
    }

    return 0;
}
