#include "state/DownloadControls.h"
#include "core/StandInPrograms.h"
#include "platform/FileManager.h"
#include "storage/AppPaths.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace velm
{
namespace
{
using State = DownloadJob::State;

DownloadJob jobIn (State state, bool installed = false)
{
    DownloadJob job;
    job.state = state;
    job.installed = installed;
    return job;
}
} // namespace

TEST (DownloadControls, EachStateOffersItsButtons)
{
    struct Case
    {
        DownloadJob job;
        JobButton action, cancel;
    };

    // A default button has no text, which is what makes isShown() false for it.
    const JobButton none;
    const JobButton cancel { "Cancel", false, JobControl::Cancel };
    // `installed` matters only for Finished, where it decides whether installing again is offered.
    // Failed keeps the Cancel control but labels it "Remove".
    const Case cases[] = {
        { jobIn (State::Waiting), { "Pause", false, JobControl::Pause }, cancel },
        { jobIn (State::Downloading), { "Pause", false, JobControl::Pause }, cancel },
        { jobIn (State::Paused), { "Resume", true, JobControl::Resume }, cancel },
        { jobIn (State::AwaitingConfirmation), { "Install anyway", true, JobControl::ConfirmUnsigned }, cancel },
        { jobIn (State::Finished, true), none, none },
        { jobIn (State::Finished, false), { "Install again", true, JobControl::InstallAgain }, none },
        { jobIn (State::Failed), { "Retry", true, JobControl::Retry }, { "Remove", false, JobControl::Cancel } },
        { jobIn (State::Checking), none, none },
        { jobIn (State::Installing), none, none },
        { jobIn (State::Cancelled), none, none },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String ((int) c.job.state) + (c.job.installed ? " installed" : ""));
        auto buttons = jobButtons (c.job);

        for (auto [got, wanted] : { std::pair (buttons.action, c.action), std::pair (buttons.cancel, c.cancel) })
        {
            EXPECT_EQ (got.text, wanted.text);
            EXPECT_EQ (got.primary, wanted.primary);
            EXPECT_EQ (got.control, wanted.control);
            EXPECT_EQ (got.isShown(), wanted.text.isNotEmpty());
        }
    }
}

class DownloadFolderTest : public ::testing::Test
{
protected:
    DownloadFolderTest() { programs.add ("gdbus", 0); }

    test::TempHome home;
    // Built from home's folder, so it has to be declared after home.
    test::StandInPrograms programs { home.folder() };
    AppState state;
};

TEST_F (DownloadFolderTest, AbsoluteSettingWinsAndAMissingFolderIsCreatedThenShown)
{
    // The name holds shell syntax on purpose: if a shell ever expanded it, `cd` would go to the
    // home folder and `touch` would leave a file "ran" there. Neither level of the path exists
    // yet, so both must be created.
    auto chosen = home.folder().getChildFile ("My Installers/$(cd;touch ran)");
    state.settings.setDownloadDir (chosen.getFullPathName());

    EXPECT_EQ (currentDownloadFolder (state), chosen);
    showDownloadFolder (state);

    EXPECT_TRUE (chosen.isDirectory());
    ASSERT_TRUE (programs.waitForRuns ("gdbus", 1));
    EXPECT_TRUE (programs.runsOf ("gdbus")[0].contains ("['" + platform::fileUri (chosen.getFullPathName()) + "']"));
    EXPECT_FALSE (home.folder().getChildFile ("ran").exists());
}

TEST_F (DownloadFolderTest, RelativeOrEmptySettingMeansTheDataFoldersDownloads)
{
    // A leading "~" is not expanded: "~/Downloads" counts as relative and is passed over like the
    // others.
    for (auto* setting : { "", "installers/here", "~/Downloads" })
    {
        SCOPED_TRACE (setting);
        state.settings.setDownloadDir (setting);
        EXPECT_EQ (currentDownloadFolder (state), AppPaths::downloadsFolder());
    }

    // The setting is still "~/Downloads" here, so the folder created and shown is the fallback
    // one.
    showDownloadFolder (state);

    EXPECT_TRUE (AppPaths::downloadsFolder().isDirectory());
    ASSERT_TRUE (programs.waitForRuns ("gdbus", 1));
}

TEST_F (DownloadFolderTest, FolderThatCannotBeMadeIsReportedAndNotShown)
{
    // No folder can be created beneath a regular file, whatever rights the test runs with.
    auto blocker = home.folder().getChildFile ("a file");
    ASSERT_TRUE (blocker.replaceWithText ("not a folder"));
    state.settings.setDownloadDir (blocker.getChildFile ("Installers").getFullPathName());

    juce::StringArray notices;
    state.onNotice = [&notices] (const juce::String& title, const juce::String& text)
    { notices.add (title + ": " + text); };

    showDownloadFolder (state);

    // No message loop runs in between, so the notice must have been given before
    // showDownloadFolder returned.
    ASSERT_EQ (notices.size(), 1);
    EXPECT_TRUE (notices[0].contains (blocker.getChildFile ("Installers").getFullPathName())) << notices[0];
    EXPECT_FALSE (programs.hasRun ("gdbus"));
    EXPECT_FALSE (programs.hasRun ("xdg-open"));
}
} // namespace velm
