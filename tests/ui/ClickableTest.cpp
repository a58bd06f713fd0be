/*
 * Feeds hand-made mouse events straight to a 40 by 40 button and checks when it clicks and where
 * its hover animation is heading.
 */
#include "TestClock.h"
#include "UiProbe.h"
#include "ui/widgets/DismissButton.h"

#include <gtest/gtest.h>

namespace velm::ui
{
TEST (Clickable, OnlyAReleaseOverItWithoutADragClicks)
{
    struct Case
    {
        const char* name;
        juce::Point<float> release;
        bool dragged;
        bool clicks;
    };

    // The two outside releases leave the button by x = 60 and by y = -3. The last one stays
    // inside, 2 px right and 1 px down from the press, so only the drag flag can stop the click.
    const Case cases[] = {
        { "release inside", { 20.0f, 20.0f }, false, true },
        { "release outside", { 60.0f, 20.0f }, false, false },
        { "release above", { 20.0f, -3.0f }, false, false },
        { "release inside after a drag", { 22.0f, 21.0f }, true, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        DismissButton button;
        button.setSize (40, 40);
        int clicks = 0;
        button.onClick = [&clicks] { ++clicks; };

        button.mouseUp (test::mouseEventAt (button, c.release, { 20.0f, 20.0f }, c.dragged));
        EXPECT_EQ (clicks, c.clicks ? 1 : 0);
    }
}

TEST (Clickable, HoverFollowsThePointer)
{
    test::TestClock clock;
    DismissButton button;
    button.setSize (40, 40);

    button.mouseEnter (test::mouseEventAt (button, { 20.0f, 20.0f }));
    // The target is checked, not the current value, which the running timer has yet to move.
    EXPECT_EQ (button.hoverAnimation().targetValue(), 1.0f);
    EXPECT_TRUE (button.hoverAnimation().isTimerRunning());

    button.mouseExit (test::mouseEventAt (button, { 60.0f, 20.0f }, { 20.0f, 20.0f }));
    EXPECT_EQ (button.hoverAnimation().targetValue(), 0.0f);
}
} // namespace velm::ui
