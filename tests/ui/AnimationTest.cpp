/*
 * Tests two timer-driven animations on a clock that is set by hand, so values are checked at exact
 * milliseconds. Smoothed eases one number towards a target; Reveal fades in a list of cards and
 * moves them into place one after another. Tests set the time, start the animation and then step
 * it with tickAt. Both animations must stop their timer once they have settled.
 */
#include "TestClock.h"
#include "ui/widgets/Reveal.h"
#include "ui/widgets/Smoothed.h"

#include <gtest/gtest.h>

#include <memory>

namespace velm::ui
{
using test::TestClock;

namespace
{
// Vertical offset from the resting place; positive means lower, so a card starts at 10 and rises
// to 0.
float riseOf (const juce::Component& component)
{
    return component.getTransform().getTranslationY();
}
} // namespace

// A target equal to the current value has nothing to animate and must not start the timer.
TEST (Smoothed, RestsWithoutATimer)
{
    TestClock clock;
    juce::Component owner;
    Smoothed value (owner, 0.2f);

    EXPECT_FALSE (value.isTimerRunning());
    value.setTarget (0.0f);
    EXPECT_FALSE (value.isTimerRunning());
    EXPECT_EQ (value.value(), 0.0f);
}

TEST (Smoothed, EasesToTheTargetOverItsDuration)
{
    TestClock clock;
    juce::Component owner;
    Smoothed value (owner, 0.2f);

    clock.setMs (1000.0);
    value.setTarget (1.0f);
    EXPECT_TRUE (value.isTimerRunning());

    clock.tickAt (1100.0, value);
    EXPECT_FLOAT_EQ (value.value(), 0.9375f); // 1 - 0.5^4

    // One millisecond before the end of the 200 ms the timer must still run; at 1200 the value is
    // exactly the target, not merely close to it.
    clock.tickAt (1199.0, value);
    EXPECT_TRUE (value.isTimerRunning());

    clock.tickAt (1200.0, value);
    EXPECT_EQ (value.value(), 1.0f);
    EXPECT_FALSE (value.isTimerRunning());
}

TEST (Smoothed, AReversedHoverStartsFromWhereItIsAndTakesTheFullDuration)
{
    TestClock clock;
    juce::Component owner;
    Smoothed value (owner, 0.2f);

    clock.setMs (0.0);
    value.setTarget (1.0f);
    clock.tickAt (100.0, value);
    ASSERT_FLOAT_EQ (value.value(), 0.9375f);

    // Turns round at 100 ms from 0.9375. Halfway through the new 200 ms, 0.5^4 = 0.0625 of that
    // distance is left, about 0.0586.
    value.setTarget (0.0f);
    clock.tickAt (200.0, value);
    EXPECT_FLOAT_EQ (value.value(), 0.9375f * 0.0625f);

    // The way back is shorter than a full one but still takes 200 ms, from 100 to 300, so at 280
    // it is not finished.
    clock.tickAt (280.0, value);
    EXPECT_TRUE (value.isTimerRunning());
    EXPECT_GT (value.value(), 0.0f);

    clock.tickAt (300.0, value);
    EXPECT_EQ (value.value(), 0.0f);
    EXPECT_FALSE (value.isTimerRunning());
}

TEST (Smoothed, ARepeatedTargetDoesNotRestartTheTransition)
{
    TestClock clock;
    juce::Component owner;
    Smoothed value (owner, 0.2f);

    clock.setMs (0.0);
    value.setTarget (1.0f);
    clock.setMs (150.0);
    value.setTarget (1.0f);

    // Had the call restarted it, this step would be a quarter into a new transition.
    clock.tickAt (200.0, value);
    EXPECT_EQ (value.value(), 1.0f);
    EXPECT_FALSE (value.isTimerRunning());
}

TEST (Reveal, TenCardsStaggerAndSettle)
{
    TestClock clock;
    std::vector<std::unique_ptr<juce::Component>> cards;
    std::vector<juce::Component*> list;

    for (int i = 0; i < 10; ++i)
        list.push_back (cards.emplace_back (std::make_unique<juce::Component>()).get());

    Reveal reveal;
    clock.setMs (5000.0);
    reveal.start (list);

    // start() hides and lowers the cards at once, without waiting for the first tick.
    for (auto* card : list)
    {
        EXPECT_EQ (card->getAlpha(), 0.0f);
        EXPECT_FLOAT_EQ (riseOf (*card), 10.0f);
    }

    // The first card waits 70 ms, so at 5070 it is only about to start. Each further card waits 40
    // ms more.
    clock.tickAt (5070.0, reveal);
    EXPECT_EQ (list[0]->getAlpha(), 0.0f);

    // The tenth card starts after 70 + 9 * 40 = 430 ms, so it has not moved yet while the first is
    // nearly done.
    clock.tickAt (5430.0, reveal);
    EXPECT_GT (list[0]->getAlpha(), 0.99f);
    EXPECT_EQ (list[9]->getAlpha(), 0.0f);
    EXPECT_FLOAT_EQ (riseOf (*list[9]), 10.0f);

    clock.tickAt (5450.0, reveal);
    EXPECT_GT (list[9]->getAlpha(), 0.0f);
    EXPECT_LT (riseOf (*list[9]), 10.0f);

    // A card takes 550 ms, so the last one settles at 5000 + 430 + 550 = 5980, and the timer must
    // run until then.
    clock.tickAt (5979.0, reveal);
    EXPECT_TRUE (reveal.isTimerRunning());

    clock.tickAt (5980.0, reveal);
    EXPECT_FALSE (reveal.isTimerRunning());

    for (auto* card : list)
    {
        EXPECT_EQ (card->getAlpha(), 1.0f);
        EXPECT_TRUE (card->getTransform().isIdentity());
    }
}

TEST (Reveal, ADeletedCardIsSkippedAndTheOthersStillFinish)
{
    TestClock clock;
    auto first = std::make_unique<juce::Component>();
    auto second = std::make_unique<juce::Component>();
    auto last = std::make_unique<juce::Component>();

    Reveal reveal;
    clock.setMs (0.0);
    reveal.start ({ first.get(), second.get(), last.get() });
    clock.tickAt (100.0, reveal);

    // Deleted in the middle of the run, which would have lasted 70 + 2 * 40 + 550 = 700 ms with
    // this card.
    last.reset();

    // Without the last card the run ends when the second settles: 70 + 40 + 550 ms.
    clock.tickAt (659.0, reveal);
    EXPECT_TRUE (reveal.isTimerRunning());
    clock.tickAt (660.0, reveal);
    EXPECT_FALSE (reveal.isTimerRunning());
    EXPECT_EQ (first->getAlpha(), 1.0f);
    EXPECT_TRUE (second->getTransform().isIdentity());
}

TEST (Reveal, StartingAgainReplacesTheEarlierList)
{
    TestClock clock;
    juce::Component old, fresh;

    Reveal reveal;
    clock.setMs (0.0);
    reveal.start ({ &old });
    // No tick comes before the second start, so the old card still has the alpha of 0 that its own
    // start gave it.
    clock.setMs (300.0);
    reveal.start ({ &fresh });

    // The new run counts from its own start: 300 + 70 + 550 = 920.
    clock.tickAt (920.0, reveal);
    EXPECT_FALSE (reveal.isTimerRunning());
    EXPECT_EQ (fresh.getAlpha(), 1.0f);

    // The dropped card is no longer animated: it stays where the first run left it.
    EXPECT_EQ (old.getAlpha(), 0.0f);
}
} // namespace velm::ui
