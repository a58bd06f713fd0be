/*
 * Passes start-up parameters to CommandLine::applyStartupOptions with a real MainComponent and
 * checks what happens at once and what is put off. The fixture hands in a scheduler that only
 * records each delay and action, so no test has to wait. A test calls apply, checks what has
 * changed so far, then calls runScheduled to stand for the time passing. The window, the recorded
 * actions and the checks all work on the one state of the base fixture, and links opened in the
 * browser are read back from opener.
 */
#include "StateFixture.h"
#include "UiProbe.h"
#include "app/CommandLine.h"
#include "core/SignInSupport.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velm::ui
{
namespace
{
class CommandLineTest : public test::StateFixture
{
protected:
    /** Applies the parameters, keeping every delayed action for the test to run. */
    void apply (const juce::StringArray& parameters)
    {
        CommandLine::applyStartupOptions (parameters, state, *main,
                                          [this] (int delayMs, std::function<void()> action)
                                          { scheduled.push_back ({ delayMs, std::move (action) }); });
    }

    // Gives the delays in the order they were asked for, which holds only until runScheduled sorts
    // the list.
    std::vector<int> delays() const
    {
        std::vector<int> found;

        for (auto& each : scheduled)
            found.push_back (each.delayMs);

        return found;
    }

    /** Runs the delayed actions in the order their timers would fire. */
    void runScheduled()
    {
        // Delays recorded as 1500, 5000, 16000, 6000 run as 1500, 5000, 6000, 16000. The sort is
        // stable so that actions with equal delays keep the order they were recorded in.
        std::stable_sort (scheduled.begin(), scheduled.end(),
                          [] (const Delayed& a, const Delayed& b) { return a.delayMs < b.delayMs; });

        // The list is emptied before the first action runs, so an action that schedules another
        // adds to a fresh list instead of changing the one being walked.
        for (auto& each : std::exchange (scheduled, {}))
            each.action();
    }

    // Searches the window on each call, so it must not be used once main has been reset.
    ProductPanel& panel() { return *test::findChild<ProductPanel> (*main); }

    /** The product the panel shows while it is not closing; empty otherwise. */
    juce::String openSlug() { return panel().isClosing() ? juce::String() : panel().shownSlug(); }

    static juce::File homeFolder() { return juce::File::getSpecialLocation (juce::File::userHomeDirectory); }

    struct Delayed
    {
        int delayMs;
        std::function<void()> action;
    };

    // Declared before main, so it is constructed first and still exists while the window is torn
    // down.
    velm::test::StandInOpener opener { homeFolder() };
    std::unique_ptr<MainComponent> main = std::make_unique<MainComponent> (state);
    std::vector<Delayed> scheduled;
};
} // namespace

TEST_F (CommandLineTest, PageOptionsApplyAtOnceAndLinksComeAfterThem)
{
    struct Case
    {
        const char* name;
        juce::StringArray parameters;
        Page page;
    };

    const Case cases[] = {
        { "downloads", { "--page=downloads" }, Page::Downloads },
        { "beta", { "--page=beta" }, Page::Beta },
        { "any other name is the library", { "--page=plugins" }, Page::Library },
        { "a capital letter is no option", { "--Page=downloads" }, Page::Settings },
        { "an empty name is no option", { "--page=" }, Page::Settings },
        { "the console is not shown to a signed-out user", { "--page=admin" }, Page::Settings },
        { "the last page option wins", { "--page=downloads", "--page=library" }, Page::Library },
        { "a link goes after every option", { "orvo-velm://downloads", "--page=library" }, Page::Downloads },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // None of the cases asks for Settings, so starting there makes an ignored option show: the
        // page stays where it was.
        main->showPage (Page::Settings);
        apply (c.parameters);
        EXPECT_EQ (main->getCurrentPage(), c.page);
        EXPECT_TRUE (scheduled.empty());
    }
}

TEST_F (CommandLineTest, DelayedOptionsActOnlyWhenTheirTimeComes)
{
    state.manifest.products.push_back (product ("velm-verb"));
    state.connectivity = Connectivity::Online;

    auto previousFolder = juce::File::getCurrentWorkingDirectory();
    homeFolder().setAsCurrentWorkingDirectory();
    apply ({ "--product=velm-verb", "--bench", "--snapshot=shots", "--reinstall=velm-verb", "--Install=velm-verb",
             "--page=downloads" });
    // The old folder has to be back before the snapshot action runs. Otherwise a path resolved
    // only at that late moment would pass the test as well.
    previousFolder.setAsCurrentWorkingDirectory();

    // Six parameters give four delays: --page acts at once, and --Install is ignored for its
    // capital letter. The single job found later therefore comes from --reinstall.
    EXPECT_EQ (delays(), (std::vector<int> { 1500, 5000, 16000, 6000 }));
    EXPECT_EQ (main->getCurrentPage(), Page::Downloads);
    EXPECT_TRUE (panel().shownSlug().isEmpty());
    EXPECT_TRUE (state.downloads.jobs().empty());

    runScheduled();

    EXPECT_EQ (state.downloads.jobs().size(), 1u);
    // The benchmark ran after the panel opened and closed it on its last page switch.
    EXPECT_EQ (main->getCurrentPage(), Page::Library);
    EXPECT_TRUE (openSlug().isEmpty());
    // A relative folder is taken from where the program was started, not where it runs now.
    EXPECT_TRUE (homeFolder().getChildFile ("shots/window.png").existsAsFile());
    EXPECT_TRUE (homeFolder().getChildFile ("shots/components.json").existsAsFile());
}

TEST_F (CommandLineTest, ProductOptionOpensThePanelAfterItsDelay)
{
    state.manifest.products.push_back (product ("velm-comp"));
    apply ({ "--product=velm-comp" });
    ASSERT_EQ (delays(), (std::vector<int> { 1500 }));
    EXPECT_TRUE (panel().shownSlug().isEmpty());

    runScheduled();
    EXPECT_EQ (panel().shownSlug(), "velm-comp");
}

TEST_F (CommandLineTest, ActionsOnTheWindowDoNothingOnceItIsGone)
{
    state.manifest.products.push_back (product ("velm-verb"));
    auto shots = homeFolder().getChildFile ("gone");

    apply ({ "--product=velm-verb", "--bench", "--snapshot=" + shots.getFullPathName(), "--reinstall=velm-verb" });
    // Four actions are pending at this point, and three of them, the product, the benchmark and
    // the snapshot, were meant for the window that is now destroyed.
    main.reset();
    runScheduled();

    EXPECT_FALSE (shots.exists());
    // The reinstall holds the state, which is still there.
    EXPECT_EQ (state.downloads.jobs().size(), 1u);
}

TEST_F (CommandLineTest, InstallingAFreeProductWhileSignedOutStartsTheSignIn)
{
    auto tape = product ("velm-tape");
    tape.requiresAccount = true;
    tape.price = "0";
    state.manifest.products.push_back (tape);
    state.connectivity = Connectivity::Online;

    apply ({ "--install=velm-tape" });
    ASSERT_EQ (delays(), (std::vector<int> { 6000 }));
    EXPECT_FALSE (state.signingIn.load());

    runScheduled();
    EXPECT_TRUE (state.signingIn.load());
    EXPECT_TRUE (state.downloads.jobs().empty());

    auto link = opener.openedLink();
    ASSERT_TRUE (link.has_value());
    // toString (false) leaves out the query parameters, so only the address itself is compared.
    EXPECT_TRUE (link->toString (false).startsWith (site::authorizeUrl()));
}

TEST_F (CommandLineTest, SignInOptionStartsTheSignInAtOnce)
{
    apply ({ "--sign-in" });

    EXPECT_TRUE (scheduled.empty());
    EXPECT_TRUE (state.signingIn.load());
    EXPECT_TRUE (opener.openedLink().has_value());
}

TEST_F (CommandLineTest, DeepLinksAtStartAreUnquotedLoggedAndOpened)
{
    state.manifest.products.push_back (product ("velm-verb"));
    velm::test::LogCapture log;
    auto longLink = "orvo-velm://install/" + juce::String::repeatedString ("x", 150);

    apply ({ longLink, "https://example.com/", "\"ORVO-VELM://Install/Velm-Verb/\"" });

    // The long link has 20 characters before its 150 x's, so the cut at 120 keeps 100 of them. The
    // https address is not logged at all. The quoted link loses its quotes but keeps its capitals
    // and its last slash.
    juce::StringArray expected { "deep link at start: " + longLink.substring (0, 120),
                                 "deep link at start: ORVO-VELM://Install/Velm-Verb/" };
    EXPECT_EQ (log.lines(), expected);
    // The first link's slug is too long and opens nothing; the last one opens its product.
    EXPECT_EQ (main->getCurrentPage(), Page::Library);
    // For opening, capitals and the closing slash do not matter: Velm-Verb/ finds the product
    // velm-verb.
    EXPECT_EQ (panel().shownSlug(), "velm-verb");
    EXPECT_TRUE (main->pendingProductSlug().isEmpty());
}
} // namespace velm::ui
