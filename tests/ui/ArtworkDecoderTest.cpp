/*
 * Checks how encoded picture bytes become a drawable image: the header is read, the pixels are
 * decoded with it, and the result is unwrapped into a juce::Image. Pictures are drawn and encoded
 * in memory, and an invalid image stands for failure. The last test installs the decoder in an
 * image cache and runs the message loop until the scaled picture arrives.
 */
#include "site/SiteConstants.h"
#include "support/TempHome.h"
#include "ui/look/ArtworkDecoder.h"

#include <gtest/gtest.h>

namespace velm::ui::test
{
namespace
{
// With alpha, a quarter of the width stays clear at either side: a 60 px wide picture is
// transparent for x below 15 and from 45 on.
juce::Image drawn (int width, int height, bool withAlpha = false)
{
    juce::Image image (withAlpha ? juce::Image::ARGB : juce::Image::RGB, width, height, true);
    juce::Graphics g (image);
    g.setGradientFill (juce::ColourGradient (juce::Colours::orange, 0.0f, 0.0f, juce::Colours::darkblue, (float) width,
                                             (float) height, false));
    g.fillRect (image.getBounds().reduced (withAlpha ? width / 4 : 0, 0));
    g.setColour (juce::Colours::white.withAlpha (0.5f));
    g.fillEllipse (image.getBounds().toFloat().reduced ((float) width / 3.0f, (float) height / 3.0f));
    return image;
}

juce::MemoryBlock encoded (const juce::Image& image, bool asJpeg = false)
{
    juce::PNGImageFormat png;
    juce::JPEGImageFormat jpeg;
    juce::ImageFileFormat& format = asJpeg ? (juce::ImageFileFormat&) jpeg : png;
    juce::MemoryOutputStream out;
    EXPECT_TRUE (format.writeImageToStream (image, out));
    return out.getMemoryBlock();
}

juce::Image decoded (const juce::MemoryBlock& bytes)
{
    auto header = readImageHeader (bytes.getData(), bytes.getSize());

    // Bytes without a readable header end here as a null image, since decodeArtwork needs the
    // header.
    if (! header)
        return {};

    return artworkImage (decodeArtwork (bytes, *header));
}
} // namespace

TEST (ArtworkDecoder, WideImagesAreScaledTo900PxKeepingTheirShape)
{
    struct Case
    {
        int width, height;
        bool jpeg;
        int expectedWidth, expectedHeight;
    };

    // Width alone decides the scaling, so 40 x 3000 stays as it is. 901 x 451 gives a height of
    // 451 * 900 / 901, about 450.499, hence 450. 5000 x 2 would give 0.36, but the height must not
    // fall below 1.
    const Case cases[] = {
        { 1800, 1200, false, 900, 600 }, { 1800, 1200, true, 900, 600 }, { 900, 300, false, 900, 300 },
        { 901, 451, false, 900, 450 },   { 5000, 2, false, 900, 1 },     { 40, 3000, true, 40, 3000 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.width) + " x " + juce::String (c.height) + (c.jpeg ? " jpeg" : " png"));
        auto image = decoded (encoded (drawn (c.width, c.height), c.jpeg));
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), c.expectedWidth);
        EXPECT_EQ (image.getHeight(), c.expectedHeight);
        EXPECT_EQ (image.getFormat(), juce::Image::ARGB);
    }
}

TEST (ArtworkDecoder, PixelsAndTransparencyComeBackAsDrawn)
{
    auto original = drawn (60, 40, true);
    auto image = decoded (encoded (original));
    ASSERT_TRUE (image.isValid());
    int wrong = 0;

    for (int y = 0; y < original.getHeight(); ++y)
        for (int x = 0; x < original.getWidth(); ++x)
        {
            auto expected = original.getPixelAt (x, y);
            auto actual = image.getPixelAt (x, y);
            auto near = [] (juce::uint8 a, juce::uint8 b) {
                return std::abs ((int) a - (int) b) <= 2;
            };
            // JUCE keeps ARGB pixels premultiplied, so colours lose precision at low alpha; there
            // the comparison covers alpha alone.
            auto colourMatters = expected.getAlpha() > 64;

            wrong +=
                ! near (expected.getAlpha(), actual.getAlpha())
                || (colourMatters
                    && (! near (expected.getRed(), actual.getRed()) || ! near (expected.getGreen(), actual.getGreen())
                        || ! near (expected.getBlue(), actual.getBlue())));
        }

    EXPECT_EQ (wrong, 0);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
}

TEST (ArtworkDecoder, DamagedOrCutFilesGiveNoImageAndNeverCrash)
{
    for (bool jpeg : { false, true })
    {
        SCOPED_TRACE (jpeg ? "jpeg" : "png");
        const auto whole = encoded (drawn (320, 200), jpeg);

        for (size_t cut = 30; cut < whole.getSize(); cut += whole.getSize() / 13)
            EXPECT_FALSE (decoded (juce::MemoryBlock (whole.getData(), cut)).isValid()) << "cut at " << cut;

        // The fixed seed repeats the same damage on every run, so a failure can be reproduced.
        juce::Random random (7);

        for (int round = 0; round < 200; ++round)
        {
            auto damaged = whole;

            for (int flips = 0; flips < 8; ++flips)
                damaged[random.nextInt ((int) damaged.getSize())] = (char) random.nextInt (256);

            auto image = decoded (damaged);
            // Damage can leave a file that still decodes; its width must then be the original 320.
            EXPECT_TRUE (! image.isValid() || image.getWidth() == 320);
        }
    }
}

TEST (ArtworkDecoder, OnlyArtworkPicturesGiveImages)
{
    struct OtherPicture final : DecodedImage
    {
        int getWidth() const override { return 1; }
        int getHeight() const override { return 1; }
    };

    // Null and a foreign DecodedImage both have to give a null image, so the real type must be
    // checked before unwrapping.
    EXPECT_FALSE (artworkImage (nullptr).isValid());
    EXPECT_FALSE (artworkImage (std::make_shared<OtherPicture>()).isValid());
}

TEST (ArtworkDecoder, TheCacheWithTheInstalledDecoderHandsOutScaledImages)
{
    velm::test::TempHome home;
    site::overrideForTesting ({ "https://orvonic.example", {}, {}, {} });
    {
        // The inner block ends the cache's life before the site values are restored.
        ImageCache cache;
        cache.setDecoder (artworkDecoder());
        const juce::String url ("https://orvonic.example/wp-content/uploads/velm/velm-verb.png");
        const auto bytes = encoded (drawn (1800, 1200));
        const auto file = cache.cacheFileFor (url);
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getSize()));

        // Nothing is decoded at the first request, which starts the load; the loop below delivers
        // it or gives up after 30 seconds.
        EXPECT_FALSE (artwork (cache, url).isValid());
        const auto deadline = juce::Time::getMillisecondCounter() + 30000;

        while (cache.isPending (url) && juce::Time::getMillisecondCounter() < deadline)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        auto image = artwork (cache, url);
        ASSERT_TRUE (image.isValid());
        EXPECT_EQ (image.getWidth(), 900);
        EXPECT_EQ (image.getHeight(), 600);
        // The cached file keeps its encoded size: scaling affects the image handed out, not the
        // file.
        EXPECT_EQ (file.getSize(), (juce::int64) bytes.getSize());
    }
    site::restoreBuildValues();
}
} // namespace velm::ui::test
