/*
 * Checks the header bar by its geometry and by its pixels. The fixture owns one bar bound to the
 * shared state. A test changes that state, calls `header.update()` and then measures child bounds
 * or paints a component over the canvas colour and samples the image. Colours are told apart by
 * thresholds because antialiasing blends edges, and sizes are compared with the widths that the
 * buttons or fonts report, so the checks don't depend on exact glyph metrics. Children are looked
 * up by type or caption, so a caption change affects which lookups succeed.
 */
#include "StateFixture.h"
#include "UiProbe.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/main/HeaderBar.h"

#include <gtest/gtest.h>

namespace velm::ui
{
using test::findButton;
using test::findChild;

namespace
{
class HeaderBarTest : public test::StateFixture
{
protected:
    // The size is set before a test body runs; 1240 px is the width the right-aligned expectations
    // subtract from.
    HeaderBarTest() { header.setSize (1240, 64); }

    // Finds the tabs by caption, listed left to right, which the layout test relies on as it walks
    // along the bar. Beta and Admin belong to the list, so a caller sets `betaSlugs` and `admin`
    // and updates the bar first; the pointers are used without a null check.
    std::vector<VelmButton*> tabs()
    {
        std::vector<VelmButton*> found;

        for (auto* text : { "Library", "Downloads", "Settings", "Beta", "Admin" })
            found.push_back (findButton (header, text));

        return found;
    }

    HeaderBar::Bell& bell() { return *findChild<HeaderBar::Bell> (header); }

    // `state` lives in the base class, so it is constructed before the header and destroyed after
    // it.
    HeaderBar header { state };
};

// The channels promote to int, so a bluish pixel gives a negative difference rather than wrapping
// round. Grey, black and white have a difference near 0 and fail the test.
bool isAmber (juce::Colour pixel)
{
    return pixel.getRed() - pixel.getBlue() > 0x40;
}

/** How many pixels wide the amber badge is along its middle row: the run from the first to
    the last amber pixel (the text inside counts), its two edge pixels by their share.
*/
float badgeWidth (const juce::Image& bell)
{
    constexpr int row = 11;
    int left = -1, right = -1;

    for (int x = 0; x < bell.getWidth(); ++x)
        if (isAmber (bell.getPixelAt (x, row)))
        {
            left = left < 0 ? x : left;
            right = x;
        }

    // No amber pixel means no badge. Without this return, `share` would be asked for column -1.
    if (left < 0)
        return 0.0f;

    // Turns the blue channel into coverage: canvas blue gives 0, accent blue gives 1, and a value
    // halfway between gives 0.5. The clamp absorbs pixels outside that range.
    auto share = [&bell] (int x)
    {
        auto canvasBlue = (float) Palette::canvas.getBlue();
        auto blue = (float) bell.getPixelAt (x, row).getBlue();
        return juce::jlimit (0.0f, 1.0f, (canvasBlue - blue) / (canvasBlue - (float) Palette::accent.getBlue()));
    };

    // The inner pixels count as whole and the two ends by their share. A run from 20 to 36 with
    // full ends is 15 + 1 + 1 = 17; with half-covered ends it is 16.
    return (float) (right - left - 1) + share (left) + share (right);
}

/** The bounds of the pixels in `area` that are clearly sienna rather than canvas or ink. */
juce::Rectangle<int> siennaBounds (const juce::Image& image, juce::Rectangle<int> area)
{
    juce::Rectangle<int> bounds;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (isAmber (image.getPixelAt (x, y)))
                bounds = bounds.isEmpty() ? juce::Rectangle<int> (x, y, 1, 1)
                                          : bounds.getUnion ({ x, y, 1, 1 });

    return bounds;
}
} // namespace

TEST_F (HeaderBarTest, TheUnreadBadgeWidensForTwoCharacters)
{
    struct Case
    {
        const char* name;
        int messages;
        int read;
        float width;
    };

    const Case cases[] = {
        { "all read", 3, 3, 0.0f },
        { "one", 1, 0, 17.0f },
        { "nine", 9, 0, 17.0f },
        { "ten shows 9+", 10, 0, 22.0f },
        { "twelve, three of them read", 12, 3, 17.0f },
        { "fourteen", 14, 0, 22.0f },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The case name serves as the id prefix, which keeps one case's messages apart from those
        // already marked read by another.
        juce::String ids (c.name);
        // The order matters: the first fill is marked read, then the second fill reuses the
        // prefix, so the messages in common stay read. With 12 messages and 3 read, 9 are unread,
        // one character, and the badge is 17 px wide.
        fillInbox (c.read, ids);
        state.markAllRead();
        fillInbox (c.messages, ids);
        header.update();

        ASSERT_TRUE (bell().isVisible());
        EXPECT_EQ (bell().getWidth(), 40);
        EXPECT_NEAR (badgeWidth (test::paintedOver (bell(), Palette::canvas)), c.width, 0.2f);
    }

    // Two characters of text reach further than one.
    auto inkWidth = [this] (int unread)
    {
        // A prefix per count keeps these messages unread whichever of the two calls in the
        // comparison runs first.
        fillInbox (unread, "fresh" + juce::String (unread) + "-");
        auto image = test::paintedOver (bell(), Palette::canvas);
        // The start values are the wrong way round on purpose: with no dark pixel the result is
        // -40, which can't pass for wide text.
        int left = 40, right = 0;

        for (int x = 0; x < 40; ++x)
            if (image.getPixelAt (x, 11).getBrightness() < 0.3f)
            {
                left = juce::jmin (left, x);
                right = juce::jmax (right, x);
            }

        return right - left;
    };
    EXPECT_GT (inkWidth (10), inkWidth (9));
}

TEST_F (HeaderBarTest, TheBellShowsOnlyWithAnInbox)
{
    header.update();
    EXPECT_FALSE (bell().isVisible());

    fillInbox (2);
    header.update();
    EXPECT_TRUE (bell().isVisible());
    EXPECT_EQ (bell().getTitle(), "Messages");
    // Left of the sign-in button while signed out, left of the account while signed in.
    EXPECT_EQ (bell().getRight() + 8, findButton (header, "Sign in")->getX());

    // Once signed in, the test supplies the messages through the library's marketing document,
    // reusing the inbox that the manifest held.
    signIn();
    state.hasLibrary = true;
    state.library.marketing.campaign = "spring";
    state.library.marketing.inbox = state.manifest.marketing.inbox;
    header.update();
    EXPECT_EQ (bell().getRight() + 8, findChild<HeaderBar::Account> (header)->getX());
}

TEST_F (HeaderBarTest, TheSignInButtonSaysWhenItWaitsForTheBrowser)
{
    header.update();
    // Fetched while it still reads "Sign in", since the lookup goes by caption. The same pointer
    // is checked after each update, so the bar must relabel this button rather than replace it.
    auto* button = findButton (header, "Sign in");
    ASSERT_NE (button, nullptr);
    EXPECT_EQ (button->getRight(), 1240 - 32);
    EXPECT_EQ (button->getWidth(), button->idealWidth() + 8);

    state.signingIn = true;
    header.update();
    EXPECT_EQ (button->getButtonText(), "Waiting for browser");
    // The right edge stays put while the longer caption changes the width, so the button grows to
    // the left.
    EXPECT_EQ (button->getRight(), 1240 - 32);
    EXPECT_EQ (button->getWidth(), button->idealWidth() + 8);

    state.signingIn = false;
    header.update();
    EXPECT_EQ (button->getButtonText(), "Sign in");
}

TEST_F (HeaderBarTest, TheAccountShowsItsNameAndInitials)
{
    signIn();
    state.account.displayName = "Mira Okafor";
    header.update();

    auto& account = *findChild<HeaderBar::Account> (header);
    auto nameWidth = (int) textWidth (uiFont (13.5f, FontWeight::Bold, 0.0f), "Mira Okafor");
    EXPECT_EQ (account.preferredWidth(), nameWidth + 52);
    // With a name 80 px wide the account is 132 px wide and starts at 1240 - 24 - 132 = 1084,
    // leaving 24 px to the bar's right edge.
    EXPECT_EQ (account.getBounds(), juce::Rectangle<int> (1240 - 24 - nameWidth - 52, 12, nameWidth + 52, 40));

    // The disc is amber at its centre; the name's ink starts right of it.
    auto image = test::paintedOver (account, Palette::canvas);
    // Row 8 of 40 lies well above the middle, where text could change the colour.
    auto disc = image.getPixelAt (20, 8);
    EXPECT_GT (disc.getRed(), 0xf0);
    EXPECT_LT (disc.getBlue(), 0xb0);
    // Starts at the full width, so a name that isn't drawn fails the upper limit below.
    auto nameLeft = account.getWidth();

    for (int y = 0; y < 40; ++y)
        for (int x = 35; x < account.getWidth(); ++x)
            if (image.getPixelAt (x, y).getBrightness() < 0.5f)
                nameLeft = juce::jmin (nameLeft, x);

    EXPECT_GE (nameLeft, 46);
    EXPECT_LT (nameLeft, 52);

    // No display name: the account reads "Account".
    state.account.displayName = {};
    // No update comes first, so the preferred width has to follow the current account state.
    EXPECT_EQ (account.preferredWidth(), (int) textWidth (uiFont (13.5f, FontWeight::Bold, 0.0f), "Account") + 52);
}

TEST_F (HeaderBarTest, TabsFormACentredGroupAndAreClippedWhenTheBarIsNarrow)
{
    signIn();
    state.betaSlugs = { "velm-next" };
    state.account.admin = true;

    struct Case
    {
        const char* name;
        int width;
    };

    const Case cases[] = { { "wide", 1240 }, { "narrower than the group", 300 }, { "very narrow", 120 } };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        header.setSize (c.width, 64);
        header.update();

        auto all = tabs();
        auto total = 0;

        for (auto* tab : all)
            total += tab->idealWidth();

        // Five tabs have four gaps of 4 px.
        total += 4 * 4;
        // Goes negative when the group is wider than the bar: a 400 px group in a 120 px bar
        // starts at -140, so its left end is cut off too.
        auto x = (c.width - total) / 2;

        for (auto* tab : all)
        {
            SCOPED_TRACE (tab->getButtonText().toStdString());
            EXPECT_TRUE (tab->isVisible());
            EXPECT_EQ (tab->getX(), x);
            EXPECT_EQ (tab->getY(), 14);
            EXPECT_EQ (tab->getHeight(), 36);
            // The width is what remains up to the bar's right edge, within 0 and the ideal. In a
            // 120 px bar, an 80 px tab at x 100 gets 20 px, and one at x 184 gets 0 rather than a
            // negative width.
            EXPECT_EQ (tab->getWidth(), juce::jlimit (0, tab->idealWidth(), c.width - x));
            EXPECT_TRUE (tab->getWidth() == 0 || tab->getRight() <= c.width);
            x += tab->idealWidth() + 4;
        }
    }

    header.setSize (1240, 64);
    header.update();
    auto all = tabs();
    // The 1 px tolerance covers the half pixel lost when an odd remainder is halved.
    EXPECT_NEAR ((all.front()->getX() + all.back()->getRight()) / 2.0, 620.0, 1.0);
}

TEST_F (HeaderBarTest, TheBarCarriesTheLogoAsAMaskAndTheProductWord)
{
    auto image = test::paintedOver (header, Palette::canvas);

    // The logo's box (90 x 30 at x 32) holds near-black ink and nothing coloured.
    auto darkest = 1.0f;

    for (int y = 17; y < 47; ++y)
        for (int x = 32; x < 122; ++x)
        {
            auto pixel = image.getPixelAt (x, y);
            darkest = juce::jmin (darkest, pixel.getBrightness());
            EXPECT_LT (pixel.getSaturation(), 0.4f);
        }

    EXPECT_LT (darkest, 0.15f);

    // The divider at logo width + 48 and the sienna word after it.
    EXPECT_NE (image.getPixelAt (138, 32), Palette::canvas);
    // At row 10 the divider's column matches the plain bar beside it, so the line stops short of
    // the top.
    EXPECT_EQ (image.getPixelAt (138, 10), image.getPixelAt (130, 10));

    // The search starts just past the divider and leaves out the bar's bottom row, 63. If no
    // sienna is found, the bounds are empty at x 0 and the first check fails.
    auto word = siennaBounds (image, { 139, 0, 200, 63 });
    EXPECT_GE (word.getX(), 154);
    EXPECT_LE (word.getRight(), 214);
    EXPECT_NEAR (word.getCentreY(), 32, 2);
}
} // namespace velm::ui
