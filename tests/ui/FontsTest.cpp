/*
 * Checks that text asking for the default sans-serif font ends up in Archivo, both through
 * VelmLookAndFeel directly and through JUCE once it is installed as the default, while other
 * typeface names are left to JUCE. The uiFont and monoFont factories are checked for face, height
 * and letter spacing, with textWidth measuring the effect of the spacing.
 */
#include "ui/look/Fonts.h"
#include "ui/look/VelmLookAndFeel.h"

#include <gtest/gtest.h>

namespace velm::ui
{
TEST (Fonts, DefaultSansSerifResolvesToArchivoByWeight)
{
    VelmLookAndFeel lookAndFeel;

    auto bold = lookAndFeel.getTypefaceForFont (juce::Font (13.0f, juce::Font::bold));
    ASSERT_NE (bold, nullptr);
    EXPECT_EQ (bold->getName(), "Archivo");
    EXPECT_EQ (bold->getStyle(), "Bold");
    // Compares addresses, not names: the look and feel and the factory must share one typeface
    // object.
    EXPECT_EQ (bold.get(), uiFont (13.0f, FontWeight::Bold, 0.0f).getTypefacePtr().get());

    auto plain = lookAndFeel.getTypefaceForFont (juce::Font (13.0f));
    EXPECT_EQ (plain.get(), uiFont (13.0f, FontWeight::Regular, 0.0f).getTypefacePtr().get());
}

TEST (Fonts, OtherTypefaceNamesFallBackToTheFramework)
{
    VelmLookAndFeel lookAndFeel;
    juce::Font other ("Some Other Face", 13.0f, juce::Font::bold);

    auto face = lookAndFeel.getTypefaceForFont (other);
    ASSERT_NE (face, nullptr);
    EXPECT_NE (face->getName(), "Archivo");
    EXPECT_EQ (face->getName(), juce::Font::getDefaultTypefaceForFont (other)->getName());
}

TEST (Fonts, FrameworkTextInTheDefaultFontIsDrawnInArchivoOnceInstalled)
{
    VelmLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    // JUCE keeps typefaces it has already resolved, so without this the default font could still
    // come from before the look and feel was set.
    juce::Typeface::clearTypefaceCache();

    auto face = juce::Font (15.0f, juce::Font::bold).getTypefacePtr();

    // Undone before the checks, because a failed ASSERT leaves the test at once. The look and feel
    // is a local that must not stay installed after it is destroyed, and the cache must not pass
    // Archivo on to later tests. The face is reference counted and survives the clearing.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Typeface::clearTypefaceCache();

    ASSERT_NE (face, nullptr);
    EXPECT_EQ (face->getName(), "Archivo");
    EXPECT_EQ (face->getStyle(), "Bold");
}

TEST (Fonts, FactoriesPickTheFaceAndHeight)
{
    const std::pair<FontWeight, const char*> weights[] = {
        { FontWeight::Regular, "Regular" },     { FontWeight::Medium, "Medium" },
        { FontWeight::SemiBold, "SemiBold" },   { FontWeight::Bold, "Bold" },
        { FontWeight::ExtraBold, "ExtraBold" },
    };

    for (const auto& [weight, style] : weights)
    {
        SCOPED_TRACE (style);
        auto font = uiFont (12.5f, weight, 0.0f);
        EXPECT_EQ (font.getTypefacePtr()->getName(), "Archivo");
        EXPECT_EQ (font.getTypefacePtr()->getStyle(), style);
        EXPECT_FLOAT_EQ (font.getHeight(), 12.5f);
    }

    // monoFont takes no weight; its face is SemiBold.
    auto mono = monoFont (10.5f, 0.0f);
    EXPECT_EQ (mono.getTypefacePtr()->getName(), "IBM Plex Mono");
    EXPECT_EQ (mono.getTypefacePtr()->getStyle(), "SemiBold");
    EXPECT_FLOAT_EQ (mono.getHeight(), 10.5f);
}

TEST (Fonts, TrackingZeroLeavesKerningUntouched)
{
    EXPECT_EQ (uiFont (14.0f, FontWeight::SemiBold, 0.0f).getExtraKerningFactor(), 0.0f);
    EXPECT_EQ (monoFont (10.0f, 0.0f).getExtraKerningFactor(), 0.0f);
}

TEST (Fonts, TrackingAddsItsShareOfTheSizeAfterEveryGlyph)
{
    // 0.1 em at 10 px is one extra pixel per glyph.
    auto plain = textWidth (monoFont (10.0f, 0.0f), "ABCD");
    auto tracked = textWidth (monoFont (10.0f, 0.1f), "ABCD");
    EXPECT_NEAR (tracked - plain, 4.0f, 0.05f);

    // Negative tracking narrows the text: -0.02 em at 20 px is -0.4 px for each of the four
    // glyphs, so -1.6 px in all.
    auto tightened = textWidth (uiFont (20.0f, FontWeight::ExtraBold, -0.02f), "Velm");
    EXPECT_NEAR (tightened - textWidth (uiFont (20.0f, FontWeight::ExtraBold, 0.0f), "Velm"), -1.6f, 0.05f);
}
} // namespace velm::ui
