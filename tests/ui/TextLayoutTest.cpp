/*
 * Checks where wrapping breaks text for a given width, font and line limit, and what height
 * drawing reports; apart from one fixed 40 px box, the cases size their box by measuring a sample
 * word in the same font, so they don't rest on exact glyph widths.
 */
#include "ui/look/TextLayout.h"
#include "ui/look/Fonts.h"

#include <gtest/gtest.h>

namespace velm::ui
{
namespace
{
const juce::String ellipsis = juce::String::charToString ((juce::juce_wchar) 0x2026);

juce::Font bodyFont()
{
    return uiFont (13.5f, FontWeight::Regular, 0.0f);
}
} // namespace

TEST (WrapLines, AWordWiderThanTheBoxGetsALineOfItsOwn)
{
    auto lines = wrapLines ("a extraordinarily b", 40.0f, bodyFont(), 5);

    ASSERT_EQ (lines.size(), 3);
    EXPECT_EQ (lines[0], "a");
    EXPECT_EQ (lines[1], "extraordinarily");
    EXPECT_GT (textWidth (bodyFont(), lines[1]), 40.0f);
    EXPECT_EQ (lines[2], "b");
}

TEST (WrapLines, TheLastAllowedLineEndsInAnEllipsisThatFits)
{
    auto font = bodyFont();
    // The box holds the whole word plus four pixels. The prefix check below lets up to three
    // letters give way to the ellipsis.
    auto width = textWidth (font, "Butterflies") + 4.0f;

    auto lines = wrapLines ("Ampersand Butterflies Crescendo Dandelion", width, font, 2);

    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines[0], "Ampersand");
    EXPECT_TRUE (lines[1].endsWith (ellipsis));
    EXPECT_TRUE (lines[1].startsWith ("Butterfl"));
    EXPECT_LE (textWidth (font, lines[1]), width);
}

TEST (WrapLines, TextThatFitsTheLinesCarriesNoEllipsis)
{
    auto font = bodyFont();
    // One spare pixel absorbs rounding, yet "Echo" must still move to the second line.
    auto width = textWidth (font, "Velm Verb") + 1.0f;

    auto lines = wrapLines ("Velm Verb Echo", width, font, 2);

    ASSERT_EQ (lines.size(), 2);
    EXPECT_EQ (lines[0], "Velm Verb");
    EXPECT_EQ (lines[1], "Echo");
    EXPECT_TRUE (wrapLines ({}, width, font, 2).isEmpty());
}

TEST (WrapLines, DrawWrappedReportsTheHeightOfItsLines)
{
    juce::Image image (juce::Image::ARGB, 200, 100, true);
    juce::Graphics g (image);
    auto width = textWidth (bodyFont(), "Velm Verb") + 1.0f;

    // The result counts drawn lines, not the 100 px box: 3 lines of 18 px give 54, and empty text
    // gives 0.
    EXPECT_FLOAT_EQ (drawWrapped (g, "Velm Verb Tape Echo Velm Verb Tape", { 0.0f, 0.0f, width, 100.0f }, bodyFont(),
                                  juce::Colours::black, 3, 18.0f),
                     54.0f);
    EXPECT_FLOAT_EQ (drawWrapped (g, {}, { 0.0f, 0.0f, width, 100.0f }, bodyFont(), juce::Colours::black, 3, 18.0f),
                     0.0f);
}
} // namespace velm::ui
