/*
 * Checks the inbox panel's height, its unread dots, its reaction to the pointer and the layout of
 * an item's foot row. Messages are put straight into the manifest's inbox before a panel is built
 * from the state. Since the panel draws its items itself, the tests find them by arithmetic: the
 * list starts 40 px down, and an item with a one-line title and no text is 71 px high.
 * `InboxPanel::openFor` also marks messages read, while the constructor is used where only layout
 * or pointer handling matters.
 */
#include "StateFixture.h"
#include "UiProbe.h"
#include "ui/look/Palette.h"
#include "ui/main/InboxPanel.h"

#include <gtest/gtest.h>

namespace velm::ui
{
namespace
{
class InboxPanelTest : public test::StateFixture
{
protected:
    /** True when the unread dot of the message whose item starts at `top` is drawn. */
    static bool hasDot (const juce::Image& image, int top)
    {
        // Exact equality works because the sample lies inside the dot, away from its blended edge.
        return image.getPixelAt (21, top + 23) == Palette::accent;
    }
};

const juce::String longTitle =
    "A very long title for a message that runs on well past the width of one line of the panel";
const juce::String longText =
    "This text is long enough to wrap onto more lines than the panel allows for it, and so it is cut after the "
    "fourth line with an ellipsis, however much more of it there is, and there is a good deal more of it here "
    "to make quite sure of that even with narrow glyphs.";
} // namespace

TEST_F (InboxPanelTest, EachMessageTakesItsLinesPlusFixedRoom)
{
    struct Case
    {
        const char* name;
        Marketing::Message message;
        // The item alone, without the 40 px above the list and the 8 px below it. A title-only
        // item of 71 px makes a panel of 119 px.
        int itemHeight;
    };

    // Title lines of 19 px, text lines of 17 px (4 px apart from the title), 14 + 8 + 16 + 14 of room.
    const Case cases[] = {
        { "title only", message ("a", "Hello"), 19 + 52 },
        { "one line of text", message ("b", "Hello", "Short text"), 19 + 17 + 4 + 52 },
        { "titles wrap to two lines", message ("c", longTitle), 38 + 52 },
        { "text stops at four lines", message ("d", "Hello", longText), 19 + 68 + 4 + 52 },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        state.manifest.marketing.inbox = { c.message };
        InboxPanel panel (state, {});
        EXPECT_EQ (panel.getWidth(), 360);
        EXPECT_EQ (panel.getHeight(), 40 + c.itemHeight + 8);
    }

    // Heights add up with no extra gap between items: 40 + 71 + 92 + 8 = 211.
    state.manifest.marketing.inbox = { cases[0].message, cases[1].message };
    InboxPanel both (state, {});
    EXPECT_EQ (both.getHeight(), 40 + 71 + 92 + 8);
}

TEST_F (InboxPanelTest, OpeningMarksEverythingReadButShowsWhatWasUnread)
{
    state.manifest.marketing.inbox = { message ("a", "First"), message ("b", "Second"), message ("c", "Third") };
    // A marketing document holding just the second message lets the test mark that one read and
    // leave the first and third unread.
    Marketing onlySecond;
    onlySecond.inbox = { state.manifest.marketing.inbox[1] };
    state.messages.markAllRead (onlySecond, false);
    ASSERT_EQ (state.unreadCount(), 2);

    auto panel = InboxPanel::openFor (state);
    ASSERT_NE (panel, nullptr);
    // The count is already 0 before the panel is painted, so the dots below must come from what
    // was unread at opening, not from the current count.
    EXPECT_EQ (state.unreadCount(), 0);

    auto image = test::paintedOver (*panel, Palette::paper);
    // Title-only items put the three tops at 40, 111 and 182.
    EXPECT_TRUE (hasDot (image, 40));
    EXPECT_FALSE (hasDot (image, 40 + 71));
    EXPECT_TRUE (hasDot (image, 40 + 142));

    // Opened again, nothing is unread any more.
    auto again = test::paintedOver (*InboxPanel::openFor (state), Palette::paper);
    EXPECT_FALSE (hasDot (again, 40));
    EXPECT_FALSE (hasDot (again, 40 + 142));

    state.manifest.marketing.inbox.clear();
    // With an empty inbox there is no panel at all, so callers must handle null.
    EXPECT_EQ (InboxPanel::openFor (state), nullptr);
}

TEST_F (InboxPanelTest, OnlyMessagesWithAnActionReactToThePointer)
{
    state.manifest.marketing.inbox = { message ("a", "Plain news"), message ("b", "Try it", {}, "open", "velm-verb") };
    juce::StringArray opened;
    state.onOpenProduct = [&opened] (const juce::String& slug) { opened.add (slug); };

    InboxPanel panel (state, {});
    // Both points are 30 px below the top of their item: y 70 in the first, y 141 in the second,
    // which starts at 111.
    auto plain = juce::Point<float> (100.0f, 40.0f + 30.0f);
    auto linked = juce::Point<float> (100.0f, 40.0f + 71.0f + 30.0f);

    panel.mouseMove (test::mouseEventAt (panel, plain));
    // A plain message still counts as hovered; what it lacks is the hand cursor, the halo and the
    // click.
    EXPECT_EQ (panel.hoveredMessage(), 0);
    EXPECT_EQ (panel.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::NormalCursor));
    // Painted while the plain message is hovered, this is the baseline for both pixels compared
    // later: the second message has no halo here.
    auto quiet = test::paintedOver (panel, Palette::paper);

    panel.mouseUp (test::mouseEventAt (panel, plain));
    EXPECT_TRUE (opened.isEmpty());

    panel.mouseMove (test::mouseEventAt (panel, linked));
    EXPECT_EQ (panel.hoveredMessage(), 1);
    EXPECT_EQ (panel.getMouseCursor(), juce::MouseCursor (juce::MouseCursor::PointingHandCursor));

    // The halo is drawn round the hovered message with an action, not round the plain one.
    auto hovered = test::paintedOver (panel, Palette::paper);
    EXPECT_EQ (hovered.getPixelAt (12, 40 + 30), quiet.getPixelAt (12, 40 + 30));
    EXPECT_NE (hovered.getPixelAt (12, 40 + 71 + 30), quiet.getPixelAt (12, 40 + 71 + 30));

    panel.mouseUp (test::mouseEventAt (panel, linked));
    EXPECT_EQ (opened, juce::StringArray ("velm-verb"));

    panel.mouseExit (test::mouseEventAt (panel, { -5.0f, -5.0f }));
    // -1 stands for no hovered message, as 0 is a valid index.
    EXPECT_EQ (panel.hoveredMessage(), -1);
}

TEST_F (InboxPanelTest, DatesAndLinksShareTheFootRow)
{
    auto dated = message ("a", "Dated", {}, "open", "velm-verb");
    dated.at = 1714521600; // 1 May 2024
    auto undated = message ("b", "Undated", {}, "open", "velm-verb");
    undated.action.label = "See the offer";
    state.manifest.marketing.inbox = { dated, undated };

    InboxPanel panel (state, {});
    auto image = test::paintedOver (panel, Palette::paper);

    // The foot row of an item starts 14 + 19 + 8 px below its top.
    auto firstSienna = [&image] (int rowTop)
    {
        // Columns form the outer loop, so the first hit is the leftmost sienna pixel of the row,
        // whatever its height. Rows outside would return the topmost one instead.
        for (int x = 32; x < 342; ++x)
            for (int y = rowTop; y < rowTop + 16; ++y)
                if (auto p = image.getPixelAt (x, y); p.getRed() - p.getBlue() > 0x40)
                    return x;

        // A missing link gives -1, which fails the lower limit in either check below.
        return -1;
    };

    // The offset is 14 + 19 + 8 = 41, so the rows start at y 81 and y 152.
    auto datedLink = firstSienna (40 + 41);
    auto undatedLink = firstSienna (40 + 71 + 41);
    EXPECT_GE (undatedLink, 32);
    EXPECT_LT (undatedLink, 36);
    EXPECT_GT (datedLink, 60); // after the date and 14 px of space
}
} // namespace velm::ui
