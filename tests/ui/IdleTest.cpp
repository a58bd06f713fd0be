#include "LibraryFixture.h"
#include "UiProbe.h"
#include "ui/main/MainComponent.h"
#include "ui/widgets/AnimationClock.h"

#include <gtest/gtest.h>

namespace velm::ui
{
namespace
{
/** Runs the message loop until no animation runs, for at most five seconds. */
bool settles()
{
    for (int i = 0; i < 500 && runningAnimations() > 0; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return runningAnimations() == 0;
}

Clickable* firstVisibleClickable (juce::Component& root)
{
    for (auto* child : root.getChildren())
    {
        if (! child->isVisible())
            continue;

        if (auto* clickable = dynamic_cast<Clickable*> (child))
            return clickable;

        if (auto* found = firstVisibleClickable (*child))
            return found;
    }

    return nullptr;
}
} // namespace

class IdleTest : public test::LibraryStateFixture
{
};

// An idle window must cost no more than the framework's own: once a page's entrance and a
// hover are over, no animation of ours may keep its 16 ms timer.
TEST_F (IdleTest, EveryPageComesToRestWithNoAnimationRunning)
{
    std::vector<test::ProductSpec> products;
    for (int i = 0; i < 12; ++i)
        products.push_back ({ "product-" + juce::String (i) });
    state.manifest = test::catalogue (products);
    signIn ({ { "product-0", "owned" }, { "product-1", "free_account" } });
    state.sendSynchronousChangeMessage();

    MainComponent main (state);
    main.setSize (1240, 820);

    for (auto page : { Page::Library, Page::Downloads, Page::Settings })
    {
        SCOPED_TRACE ((int) page);
        main.showPage (page);
        state.sendSynchronousChangeMessage();
        EXPECT_TRUE (settles());

        // A hover that comes and goes animates and then stops as well.
        auto* clickable = firstVisibleClickable (main);
        ASSERT_NE (clickable, nullptr);
        clickable->mouseEnter (test::mouseEventAt (*clickable, {}));
        EXPECT_GT (runningAnimations(), 0);
        clickable->mouseExit (test::mouseEventAt (*clickable, {}));

        EXPECT_TRUE (settles());
    }
}
} // namespace velm::ui
