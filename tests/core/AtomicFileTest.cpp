/*
 * Checks replaceFileAtomically on a real folder: the target ends up with the new text and the
 * requested mode, or keeps its old content when the write fails. Tests plant leftovers beside the
 * target, write, and then compare content, mode and the full list of names in the folder. That
 * list is what reveals a temporary left behind or a foreign file removed.
 */
#include "platform/AtomicFile.h"
#include "support/FileSizeLimit.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

namespace velm
{
namespace
{
// Looks at the entry itself and not at what a link points to. The mask keeps the permission bits
// with the set-id and sticky bits; -1 marks a failed lookup and equals no real mode.
int modeOf (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 ? (int) (info.st_mode & 07777) : -1;
}

bool isSymbolicLink (const juce::File& file)
{
    struct stat info {};
    return ::lstat (file.getFullPathName().toRawUTF8(), &info) == 0 && S_ISLNK (info.st_mode);
}

class AtomicFileTest : public ::testing::Test
{
protected:
    test::TempHome home;
    juce::File folder = home.folder().getChildFile ("secrets");
    juce::File target = folder.getChildFile ("tokens.bin");

    AtomicFileTest() { folder.createDirectory(); }

    // Directory order is not defined, so the names are sorted to be comparable with a fixed list.
    // Names starting with a dot are included, which matters because temporaries use them.
    juce::StringArray namesInFolder() const
    {
        juce::StringArray names;

        for (auto& entry : juce::RangedDirectoryIterator (folder, false, "*", juce::File::findFilesAndDirectories))
            names.add (entry.getFile().getFileName());

        names.sort (false);
        return names;
    }
};
} // namespace

// Whatever an earlier run or another program left where a temporary file could go, the
// secret ends up readable by the user alone and nothing else is written through it.
TEST_F (AtomicFileTest, LeftoversAndPlantedFilesNeitherLendTheirModeNorRedirectTheWrite)
{
    auto victim = home.folder().getChildFile ("victim.txt");

    struct Case
    {
        const char* what;
        std::function<void()> plant;
    };

    // The first leftover would pass on its open mode 0666 if it were reused, and the second would
    // send the secret into the victim file if it were followed. The third has the name pattern of
    // a temporary for this target and must be cleaned up by the next write.
    const Case cases[] = {
        { "stale temporary of the fixed name, open to everyone",
          [&] {
              target.getSiblingFile ("tokens.bin.tmp").replaceWithText ("stale");
              ::chmod (target.getSiblingFile ("tokens.bin.tmp").getFullPathName().toRawUTF8(), 0666);
          } },
        { "symbolic link at the fixed name",
          [&] { victim.createSymbolicLink (target.getSiblingFile ("tokens.bin.tmp"), true); } },
        { "temporary of an interrupted write", [&] { target.getSiblingFile (".tokens.bin.0123456789abcdef.tmp").replaceWithText ("half"); } },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Each case starts from an empty folder. The victim lies outside it and is rewritten as
        // well, so damage from one case cannot show up in the next.
        folder.deleteRecursively();
        folder.createDirectory();
        victim.replaceWithText ("untouched");
        c.plant();

        ASSERT_TRUE (platform::replaceFileAtomically (target, juce::String ("secret"), 0600));

        EXPECT_EQ (target.loadFileAsString(), "secret");
        EXPECT_FALSE (isSymbolicLink (target));
        EXPECT_EQ (modeOf (target), 0600);
        EXPECT_EQ (victim.loadFileAsString(), "untouched");
        // The planted entry must be gone too, not merely unused.
        EXPECT_EQ (namesInFolder(), juce::StringArray ("tokens.bin"));
    }
}

TEST_F (AtomicFileTest, ReplacingGivesTheNewModeAndTouchesNoOtherFile)
{
    target.replaceWithText ("old");
    ::chmod (target.getFullPathName().toRawUTF8(), 0644);
    // Has the same pattern as a temporary but belongs to another target, whose write might still
    // be running. The .bak file below merely starts with the fixed temporary name. Cleaning up
    // must match neither.
    auto other = folder.getChildFile (".library.bin.0123456789abcdef.tmp");
    other.replaceWithText ("another target's write");
    folder.getChildFile ("tokens.bin.tmp.bak").replaceWithText ("not ours");

    ASSERT_TRUE (platform::replaceFileAtomically (target, juce::String ("new"), 0600));

    EXPECT_EQ (target.loadFileAsString(), "new");
    EXPECT_EQ (modeOf (target), 0600);
    EXPECT_EQ (namesInFolder(), juce::StringArray (".library.bin.0123456789abcdef.tmp", "tokens.bin", "tokens.bin.tmp.bak"));
}

TEST_F (AtomicFileTest, FailedWriteKeepsThePreviousFileAndLeavesNoTemporary)
{
    ASSERT_TRUE (platform::replaceFileAtomically (target, juce::String ("kept"), 0600));

    {
        // "kept" just fits into 4 bytes and the new text of 27 does not, so the write fails part
        // of the way as on a full disk. The block ends the limit before the checks.
        test::ScopedFileSizeLimit full (4);
        EXPECT_FALSE (platform::replaceFileAtomically (target, juce::String ("longer than the disk allows"), 0600));
    }

    EXPECT_EQ (target.loadFileAsString(), "kept");
    EXPECT_EQ (namesInFolder(), juce::StringArray ("tokens.bin"));
    // The target is a folder here; a file cannot take its place, so the call has to report
    // failure.
    EXPECT_FALSE (platform::replaceFileAtomically (folder, juce::String ("x")));
}
} // namespace velm
