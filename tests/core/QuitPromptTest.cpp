/*
 * Checks when quitting must be confirmed and how the warning is worded, by passing plain numbers
 * and flags to static functions, so no job has to run.
 */
#include "app/QuitPrompt.h"

#include <gtest/gtest.h>

namespace velm
{
TEST (QuitPrompt, MessageNamesTheNumberOfJobs)
{
    EXPECT_EQ (QuitPrompt::message (1),
               "1 download or install is still running. Quitting now stops it, and you can start it again from the Library.");
    EXPECT_EQ (QuitPrompt::message (3),
               "3 downloads or installs are still running. Quitting now stops it, and you can start it again from the Library.");
}

TEST (QuitPrompt, AsksOnlyWhileJobsRunAndNoQuitWasConfirmed)
{
    struct Case
    {
        int activeJobs;
        bool confirmed;
        bool asks;
    };

    // The last case has two active jobs, yet a quit already confirmed wins over them, so the
    // question is not put twice.
    const Case cases[] = { { 0, false, false }, { 1, false, true }, { 3, false, true }, { 2, true, false } };

    for (auto& c : cases)
    {
        SCOPED_TRACE (testing::Message() << c.activeJobs << " jobs, confirmed " << c.confirmed);
        EXPECT_EQ (QuitPrompt::mustAsk (c.activeJobs, c.confirmed), c.asks);
    }
}
} // namespace velm
