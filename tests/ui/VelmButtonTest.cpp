/*
 * Checks the button's widths, painted pixels and reaction to being disabled. Expected widths are
 * built from measured text plus fixed padding, so they follow the fonts instead of hard-coded
 * totals. The paint cases render a button into an image and read the alpha of single pixels. The
 * disabled case also looks at the hover animation, since a state change must not start it there.
 */
#include "ui/widgets/VelmButton.h"
#include "ImageProbe.h"
#include "ui/look/Fonts.h"

#include <gtest/gtest.h>

namespace velm::ui
{
namespace
{
// Drops the fraction, so the expected widths match only while idealWidth() truncates as well;
// rounding there could differ by a pixel.
int whole (const juce::Font& font, const juce::String& text)
{
    return (int) textWidth (font, text);
}

juce::Image snapshot (juce::Component& component)
{
    // At scale 1 a pixel's position in the image equals its position in the button, which the
    // pixel checks rely on.
    return component.createComponentSnapshot (component.getLocalBounds(), true, 1.0f);
}
} // namespace

TEST (VelmButton, IdealWidthFollowsStyleAndDecorations)
{
    struct Case
    {
        const char* name;
        VelmButton::Style style;
        bool arrow;
        int badge;
        int expected;
    };

    // Padding is 34 px for Primary and Secondary, 28 for Link and 40 for Tab. An arrow adds 24 and
    // a badge 26, with one digit or two. A value outside the enum gives a flat 100.
    const Case cases[] = {
        { "primary", VelmButton::Style::Primary, false, 0,
          whole (uiFont (12.5f, FontWeight::ExtraBold, 0.02f), "Install now") + 34 },
        { "primary with arrow", VelmButton::Style::Primary, true, 0,
          whole (uiFont (12.5f, FontWeight::ExtraBold, 0.02f), "Install now") + 34 + 24 },
        { "secondary", VelmButton::Style::Secondary, false, 0,
          whole (uiFont (13.0f, FontWeight::SemiBold, 0.0f), "Install now") + 34 },
        { "link in upper case", VelmButton::Style::Link, false, 0,
          whole (uiFont (12.0f, FontWeight::ExtraBold, 0.12f), "INSTALL NOW") + 28 },
        { "tab without badge", VelmButton::Style::Tab, false, 0,
          whole (uiFont (14.0f, FontWeight::SemiBold, 0.007f), "Install now") + 40 },
        { "tab with badge 1", VelmButton::Style::Tab, false, 1,
          whole (uiFont (14.0f, FontWeight::SemiBold, 0.007f), "Install now") + 40 + 26 },
        { "tab with badge 12", VelmButton::Style::Tab, false, 12,
          whole (uiFont (14.0f, FontWeight::SemiBold, 0.007f), "Install now") + 40 + 26 },
        { "unknown style", static_cast<VelmButton::Style> (7), false, 0, 100 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        VelmButton button ("Install now", c.style);
        button.setArrow (c.arrow);
        button.setBadge (c.badge);
        EXPECT_EQ (button.idealWidth(), c.expected);
    }

    // The style can change after construction, and the width with it.
    VelmButton button ("Install now", VelmButton::Style::Primary);
    button.setStyle (VelmButton::Style::Secondary);
    // Index 2 is the "secondary" case, so the order of the table matters here.
    EXPECT_EQ (button.idealWidth(), cases[2].expected);
}

TEST (VelmButton, PrimaryNarrowerThanItsPaddingStillPaints)
{
    VelmButton button ("Install", VelmButton::Style::Primary);
    button.setArrow (true);
    // 20 px is less than the 34 px of padding alone.
    button.setSize (20, 36);

    auto image = snapshot (button);

    // The pill is filled; the label box has no width left, so only the fill shows.
    EXPECT_EQ (image.getPixelAt (10, 6).getAlpha(), 0xff);
}

TEST (VelmButton, DisabledButtonsDrawFadedAndIgnoreHover)
{
    struct Case
    {
        const char* name;
        bool buttonEnabled;
        bool parentEnabled;
        bool faded;
    };

    const Case cases[] = {
        { "enabled", true, true, false },
        { "disabled", false, true, true },
        { "inside a disabled parent", true, false, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        juce::Component parent;
        VelmButton button ("Install", VelmButton::Style::Primary);
        parent.setSize (120, 36);
        parent.addAndMakeVisible (button);
        button.setBounds (parent.getLocalBounds());
        button.setEnabled (c.buttonEnabled);
        // The button's own enabled flag stays set here; isEnabled() still turns false because JUCE
        // asks the parents too.
        parent.setEnabled (c.parentEnabled);

        // A pixel of the opaque pill fill, above the label.
        auto alpha = snapshot (button).getPixelAt (60, 5).getAlpha();
        // 0.45 times 255 is 114.75, so the tolerance of 1 accepts 114 or 115.
        EXPECT_NEAR (alpha, c.faded ? 0.45 * 255.0 : 255.0, 1.0);

        button.setState (juce::Button::buttonOver);
        EXPECT_EQ (button.hoverAnimation().isTimerRunning(), ! c.faded);
        EXPECT_EQ (button.hoverAnimation().targetValue(), c.faded ? 0.0f : 1.0f);
    }
}

TEST (VelmButton, SecondaryProgressFillsItsShareOfThePill)
{
    struct Case
    {
        float progress;
        bool leftFilled;
        bool rightFilled;
    };

    // On a 200 px pill, 0.5 reaches x = 100: past the probe at 30, short of the one at 170. A
    // negative value means no progress, and 1.5 fills both probes like a full bar.
    const Case cases[] = { { -1.0f, false, false }, { 0.5f, true, false }, { 1.5f, true, true } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.progress);
        VelmButton button ("Go", VelmButton::Style::Secondary);
        button.setSize (200, 36);
        button.setProgress (c.progress);

        auto image = snapshot (button);
        EXPECT_EQ (image.getPixelAt (30, 8).getAlpha(), c.leftFilled ? 0x47 : 0);
        EXPECT_EQ (image.getPixelAt (170, 8).getAlpha(), c.rightFilled ? 0x47 : 0);
    }
}
} // namespace velm::ui
