/*
 * Drives a product panel through opening, closing and rebuilding with a clock the tests set by
 * hand, and reads its amount, alpha, transform and visibility between steps. A test moves time
 * with at() and then calls panel.animate() to bring the panel to that moment. Tests that need a
 * panel at rest call open() and then settle(), which jumps ten seconds ahead and ends the entrance
 * too. Changes of the state reach the open panel through broadcast(), after which it refreshes in
 * place, is built again or starts to close.
 */
#include "ImageProbe.h"
#include "UiProbe.h"
#include "ProductPanelFixture.h"
#include "ui/look/Palette.h"
#include "ui/panel/ProductPanelFeature.h"

#include <gtest/gtest.h>

namespace velm::ui
{
namespace
{
using State = DownloadJob::State;

class ProductPanelMotionTest : public test::ProductPanelFixture
{
protected:
    // The product has to be in the catalogue before open(), since a slug the catalogue lacks
    // leaves the panel hidden.
    ProductPanelMotionTest() { add (plugin ("verb")); }

    /** The card's transform: its scale about the middle of its top edge, then its vertical shift. */
    void expectCardTransform (float scale, float shift)
    {
        auto& card = panel.getCard();
        // The pivot comes from the card's untransformed bounds. With the card at x 60, y 16 and
        // 1120 wide, it is (620, 16); a scale of 0.985 and a shift of -12 then give a horizontal
        // offset of 620 * 0.015 = 9.3 and a vertical one of 16 * 0.015 - 12 = -11.76.
        auto pivotX = (float) card.getX() + (float) card.getWidth() * 0.5f;
        auto pivotY = (float) card.getY();
        auto expected = juce::AffineTransform::scale (scale, scale, pivotX, pivotY).translated (0.0f, shift);
        auto actual = card.getTransform();
        EXPECT_NEAR (actual.mat00, expected.mat00, 1.0e-5f);
        EXPECT_NEAR (actual.mat11, expected.mat11, 1.0e-5f);
        // Offsets are in pixels and multiply the scale's rounding by the pivot, so they get a
        // wider tolerance than the scale factors.
        EXPECT_NEAR (actual.mat02, expected.mat02, 1.0e-3f);
        EXPECT_NEAR (actual.mat12, expected.mat12, 1.0e-3f);
    }

    /** Releases the mouse at `position` of the panel on whatever component lies there. */
    void releaseAt (juce::Point<int> position)
    {
        // The lookup finds the deepest component that takes clicks there, so the panel itself is
        // hit only where the card is not. A closing panel takes no clicks and would give null,
        // which is why the callers open and settle first.
        auto* target = panel.getComponentAt (position);
        ASSERT_NE (target, nullptr);
        auto local = target->getLocalPoint (&panel, position).toFloat();
        target->mouseUp (test::mouseEventAt (*target, local));
    }
};
} // namespace

TEST_F (ProductPanelMotionTest, OpeningFadesInAndSettlesOver500Milliseconds)
{
    at (1000.0);
    open ("verb");
    EXPECT_TRUE (panel.isVisible());
    EXPECT_EQ (panel.shownSlug(), "verb");
    EXPECT_FALSE (panel.isClosing());
    // The first frame is already in place before animate() runs, so the card can't flash at full
    // size and opacity.
    EXPECT_EQ (panel.appearAmount(), 0.0f);
    EXPECT_EQ (panel.getCard().getAlpha(), 0.0f);
    expectCardTransform (0.985f, -12.0f);

    // Halfway: eased to 0.9375, and the card opaque at 1.8 times the time.
    at (1250.0);
    panel.animate();
    EXPECT_FLOAT_EQ (panel.appearAmount(), 0.9375f);
    EXPECT_NEAR (panel.getCard().getAlpha(), 0.9f, 0.01f);
    expectCardTransform (0.985f + 0.015f * 0.9375f, -12.0f * 0.0625f);

    // At 300 of 500 ms the alpha would be 0.6 * 1.8 = 1.08 and is held at 1, while the movement
    // still has 200 ms to go.
    at (1300.0);
    panel.animate();
    EXPECT_EQ (panel.getCard().getAlpha(), 1.0f);

    at (1500.0);
    panel.animate();
    EXPECT_EQ (panel.appearAmount(), 1.0f);
    EXPECT_TRUE (panel.getCard().getTransform().isIdentity());
    EXPECT_TRUE (panel.isVisible());
}

TEST_F (ProductPanelMotionTest, WhileItFadesOutClicksGoThroughToThePage)
{
    auto takesClicks = [this]
    {
        bool self = false, children = false;
        panel.getInterceptsMouseClicks (self, children);
        return self && children;
    };

    at (1000.0);
    open ("verb");
    settle();
    EXPECT_TRUE (takesClicks());

    at (20000.0);
    panel.close();
    EXPECT_FALSE (takesClicks());

    // Opened again before the fade ends, it takes the pointer back.
    at (20100.0);
    open ("verb");
    EXPECT_TRUE (takesClicks());
}

TEST_F (ProductPanelMotionTest, ClosingFadesOutIn280MillisecondsThenLetsTheProductGo)
{
    at (1000.0);
    open ("verb");
    settle();

    at (20000.0);
    panel.close();
    EXPECT_TRUE (panel.isClosing());

    // A second request while closing does not start it again.
    at (20100.0);
    panel.close();
    at (20140.0);
    // Measured from the first request, 140 of 280 ms have passed and 0.5 to the fourth power is
    // 0.0625. Had the second request restarted the fade, only 40 ms would count and the amount
    // would still be about 0.54.
    panel.animate();
    EXPECT_FLOAT_EQ (panel.appearAmount(), 0.0625f);
    EXPECT_NEAR (panel.getCard().getAlpha(), 0.0625f, 1.0f / 255.0f); // stored as a byte
    expectCardTransform (0.985f + 0.015f * 0.0625f, -12.0f * 0.9375f);
    EXPECT_EQ (panel.shownSlug(), "verb");

    at (20280.0);
    // Hiding the panel and dropping the slug happen in the frame that reaches the end, so the
    // product stays shown until then.
    panel.animate();
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (panel.isClosing());
    EXPECT_TRUE (panel.shownSlug().isEmpty());
    EXPECT_EQ (panel.appearAmount(), 0.0f);

    // Closed, there is nothing to close.
    panel.close();
    EXPECT_FALSE (panel.isClosing());
}

TEST_F (ProductPanelMotionTest, TheScrimDarkensThePageAsThePanelAppears)
{
    auto scrim = [this]
    {
        // Calling paint() directly draws the panel without its children, which keeps the card out
        // of the picture.
        return test::paintedImage (panel.getWidth(), panel.getHeight(),
                                   [this] (juce::Graphics& g) { panel.paint (g); });
    };

    at (1000.0);
    open ("verb");
    EXPECT_TRUE (test::isBlank (scrim()));

    settle();
    auto picture = scrim();
    auto top = picture.getPixelAt (5, 0);
    auto bottom = picture.getPixelAt (5, panel.getHeight() - 1);
    EXPECT_NEAR (top.getAlpha(), 115, 1);    // 0.45 of full
    EXPECT_NEAR (bottom.getAlpha(), 140, 1); // 0.55 of full
    // Colours read back from a translucent pixel have been divided by its alpha, and that rounding
    // needs the tolerance of 2.
    EXPECT_NEAR (top.getRed(), Palette::ink.getRed(), 2);
    EXPECT_NEAR (top.getGreen(), Palette::ink.getGreen(), 2);
    EXPECT_NEAR (top.getBlue(), Palette::ink.getBlue(), 2);
}

TEST_F (ProductPanelMotionTest, EscapeWithoutModifiersCloses)
{
    struct Case
    {
        const char* name;
        juce::KeyPress key;
        bool closes;
    };

    const Case cases[] = {
        { "escape", juce::KeyPress (juce::KeyPress::escapeKey), true },
        { "shift and escape", juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::shiftModifier, 0), false },
        { "ctrl and escape", juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::ctrlModifier, 0), false },
        { "alt and escape", juce::KeyPress (juce::KeyPress::escapeKey, juce::ModifierKeys::altModifier, 0), false },
        { "return", juce::KeyPress (juce::KeyPress::returnKey), false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The clock goes back to the same start for each case, and open() also revives the panel
        // that the first case left closing.
        at (1000.0);
        open ("verb");
        settle();

        EXPECT_EQ (panel.keyPressed (c.key), c.closes); // consumed exactly when it closes
        EXPECT_EQ (panel.isClosing(), c.closes);
    }
}

TEST_F (ProductPanelMotionTest, AReleaseOutsideTheCardClosesAndOneInsideDoesNot)
{
    at (1000.0);
    open ("verb");
    settle();
    // Taken after settling, when the card has no transform, so its bounds are where it really lies
    // in the panel. The facts' bounds are relative to the card and need its position added.
    auto card = panel.getCard().getBounds();

    struct Case
    {
        const char* name;
        juce::Point<int> position;
        bool closes;
    };

    const Case cases[] = {
        { "on the artwork", card.getPosition() + juce::Point<int> (100, 100), false },
        { "on a fact", card.getPosition() + panel.getFacts()[0]->getBounds().getCentre(), false },
        { "on the card's bare surface", card.getPosition() + juce::Point<int> (8, 8), false },
        { "on the footer band", card.getPosition() + juce::Point<int> (card.getWidth() / 2, card.getHeight() - 5),
          false },
        { "beside the card", { card.getX() - 10, card.getCentreY() }, true },
        { "below the card", { card.getCentreX(), card.getBottom() + 20 }, true },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A case that closed the panel would spoil the next one, so each starts from an open panel
        // at rest. The positions worked out above still hold because the same product is laid out
        // again.
        open ("verb");
        settle();
        releaseAt (c.position);
        EXPECT_EQ (panel.isClosing(), c.closes);
    }

    open ("verb");
    settle();
    panel.getCloseButton().onClick();
    EXPECT_TRUE (panel.isClosing());
}

TEST_F (ProductPanelMotionTest, ProgressRefreshesInPlaceWhileOtherChangesRebuild)
{
    // The build is 1000 bytes, so 200 downloaded bytes stand for 20% and the 400 and 650 below for
    // 40% and 65%. The job exists before the panel opens, so the loop changes its progress and not
    // its presence.
    auto id = addJob (*state.manifest.find ("verb"), State::Downloading, 200);
    at (1000.0);
    open ("verb");
    settle();
    auto& header = panel.getHeader();
    // Kept as an address to compare later: a rebuild would replace the fact, even with the same
    // text.
    auto* firstFact = panel.getFacts()[0].get();
    ASSERT_EQ (header.getAlpha(), 1.0f);

    for (auto [downloaded, label] : { std::pair<juce::int64, const char*> { 400, "40%" }, { 650, "65%" } })
    {
        SCOPED_TRACE (label);
        shapeJob (id, State::Downloading, downloaded);
        broadcast();
        EXPECT_EQ (panel.getActionButton().getButtonText(), label);
        EXPECT_EQ (header.getAlpha(), 1.0f);
        EXPECT_FALSE (panel.getEntrance().isTimerRunning());
        EXPECT_EQ (panel.getFacts()[0].get(), firstFact); // the same components, not new ones
    }

    // Signing in may change what the card is made of: it is built again and enters again.
    signIn();
    broadcast();
    EXPECT_EQ (header.getAlpha(), 0.0f);
    EXPECT_TRUE (panel.getEntrance().isTimerRunning());
}

TEST_F (ProductPanelMotionTest, AProductThatLeavesTheCatalogueClosesThePanel)
{
    at (1000.0);
    open ("verb");
    settle();

    state.manifest.products.clear();
    broadcast();
    EXPECT_TRUE (panel.isClosing());

    // Well past the end of the fade; one frame is enough to finish it, however late it comes.
    at (30000.0);
    panel.animate();
    EXPECT_FALSE (panel.isVisible());
    EXPECT_TRUE (panel.shownSlug().isEmpty());

    // Closed, changes of the state are not its business.
    add (plugin ("verb"));
    broadcast();
    EXPECT_FALSE (panel.isVisible());
}

TEST_F (ProductPanelMotionTest, AnUnknownProductClosesWithoutShowingAnything)
{
    at (1000.0);
    open ("gone");
    EXPECT_FALSE (panel.isVisible());
    EXPECT_FALSE (panel.isClosing());
    EXPECT_TRUE (panel.shownSlug().isEmpty());

    // Closed before its first frame, a known product goes the same way.
    open ("verb");
    // No time has passed since open(), so the amount is still 0 and there is nothing to fade. The
    // panel hides at once, without waiting for animate().
    panel.close();
    EXPECT_FALSE (panel.isVisible());
}

} // namespace velm::ui
