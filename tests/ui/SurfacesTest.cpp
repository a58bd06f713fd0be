#include "ui/look/Surfaces.h"
#include "ImageProbe.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

namespace velm::ui
{
using test::inkBounds;
using test::paintedImage;

namespace
{
const juce::Rectangle<float> haloArea (10.0f, 10.0f, 100.0f, 40.0f);
} // namespace

TEST (Surfaces, HoverHaloAtRestDrawsNothing)
{
    auto image = paintedImage (120, 60, [] (juce::Graphics& g) { paintHoverHalo (g, haloArea, 0.0f); });
    EXPECT_TRUE (test::isBlank (image));
}

TEST (Surfaces, FullHoverHaloUsesItsFillAndOutlineAlphas)
{
    auto image = paintedImage (120, 60, [] (juce::Graphics& g) { paintHoverHalo (g, haloArea, 1.0f); });

    auto inside = image.getPixelAt (60, 30);
    EXPECT_EQ (inside.getAlpha(), 0x12);
    EXPECT_NEAR (inside.getRed(), Palette::sienna.getRed(), 16);

    // The top edge row holds the 1 px outline over the fill: undo the fill to read the outline's alpha.
    auto edge = (float) image.getPixelAt (60, 10).getAlpha();
    auto fill = (float) 0x12;
    auto outline = (edge - fill) / (1.0f - fill / 255.0f);
    EXPECT_NEAR (outline, (float) 0x47, 2.0f);
}

TEST (Surfaces, MonogramTextSizeDependsOnItsLength)
{
    struct Case
    {
        juce::String text;
        float expectedSize;
    };

    const Case cases[] = { { "VRB", 15.0f }, { "VERB", 11.0f }, { "VELMS", 11.0f } };
    const juce::Rectangle<float> box (0.0f, 0.0f, 160.0f, 80.0f);
    const juce::Rectangle<int> inside (6, 6, 148, 68); // clear of the dashed outline

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.text);
        auto monogram = paintedImage (160, 80, [&] (juce::Graphics& g) { paintMonogram (g, box, c.text); });
        auto reference = paintedImage (160, 80,
                                       [&] (juce::Graphics& g)
                                       {
                                           g.setColour (Palette::sienna);
                                           g.setFont (monoFont (c.expectedSize, 0.0f));
                                           g.drawText (c.text, box, juce::Justification::centred, false);
                                       });

        EXPECT_EQ (inkBounds (monogram, inside), inkBounds (reference, inside));
    }
}

TEST (Surfaces, CoverImageCutsAFifthOfTheOverflowAtTheTop)
{
    // Source rows are coded in red (2 per row): a box row shows which source row landed there.
    juce::Image source (juce::Image::RGB, 100, 100, false);

    for (int y = 0; y < 100; ++y)
        for (int x = 0; x < 100; ++x)
            source.setPixelAt (x, y, juce::Colour ((juce::uint8) (2 * y), 0, 0));

    const juce::Rectangle<float> wideBox (0.0f, 0.0f, 200.0f, 50.0f);
    auto image = paintedImage (200, 50, [&] (juce::Graphics& g) { paintCoverImage (g, wideBox, source, 0.0f); });

    // Scale 2 gives 200 px of height for a 50 px box: 150 px overflow, 30 px cut at the top,
    // so box row y shows source row (y + 30) / 2.
    for (int y : { 10, 25, 40 })
    {
        SCOPED_TRACE (y);
        auto sourceRow = ((float) y + 0.5f + 30.0f) / 2.0f - 0.5f;
        EXPECT_NEAR ((float) image.getPixelAt (100, y).getRed(), 2.0f * sourceRow, 2.5f);
    }
}

TEST (Surfaces, EmptyRectanglesPaintNothing)
{
    auto image = paintedImage (20, 20,
                               [] (juce::Graphics& g)
                               {
                                   const juce::Rectangle<float> empty;
                                   paintCardSurface (g, empty, 20.0f);
                                   paintRaisedSurface (g, empty, 1.0f);
                                   paintArtWell (g, empty, {}, 1.0f);
                                   paintMonogram (g, empty, "VRB");
                                   paintCoverImage (g, empty, {}, 6.0f);
                                   paintFooterBand (g, empty, 19.0f);
                                   paintAmberDisc (g, empty, "OV");
                               });
    EXPECT_TRUE (test::isBlank (image));
}

TEST (Surfaces, AngledGradientFollowsTheStyleSheetConvention)
{
    const juce::Rectangle<float> area (0.0f, 0.0f, 200.0f, 100.0f);

    // 180 degrees runs straight down from the top edge to the bottom edge.
    auto down = angledGradient (area, 180.0f, juce::Colours::black, juce::Colours::white);
    EXPECT_NEAR (down.point1.x, 100.0f, 0.01f);
    EXPECT_NEAR (down.point1.y, 0.0f, 0.01f);
    EXPECT_NEAR (down.point2.y, 100.0f, 0.01f);

    // 90 degrees runs to the right across the full width.
    auto right = angledGradient (area, 90.0f, juce::Colours::black, juce::Colours::white);
    EXPECT_NEAR (right.point1.x, 0.0f, 0.01f);
    EXPECT_NEAR (right.point2.x, 200.0f, 0.01f);
    EXPECT_NEAR (right.point2.y, 50.0f, 0.01f);

    // At 135 degrees the line is long enough for the corners to reach the end stops.
    auto diagonal = angledGradient (area, 135.0f, juce::Colours::black, juce::Colours::white);
    auto length = diagonal.point1.getDistanceFrom (diagonal.point2);
    EXPECT_NEAR (length, (200.0f + 100.0f) * std::sqrt (0.5f), 0.01f);
}
} // namespace velm::ui
