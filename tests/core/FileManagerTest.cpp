#include "platform/FileManager.h"
#include "core/StandInPrograms.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace velm::platform
{
namespace
{
// The name is UTF-8 as it stands on disk, escaped its expected form inside a URI. In the table the
// accented literal is split before "chargements", since the letter c would otherwise be read as
// one more digit of the hex escape.
struct TrickyName
{
    const char* name;
    const char* escaped;
};

// Each would split an argument, end a quoted text, or run a command if a shell or a
// careless parser read the path. The commands write into $HOME, the temporary home.
const TrickyName trickyNames[] = {
    { "Velm Downloads", "Velm%20Downloads" },
    { "it's \"quoted\"", "it%27s%20%22quoted%22" },
    { "$(cd;touch ran-1)", "%24%28cd%3Btouch%20ran-1%29" },
    { "`cd;touch ran-2`", "%60cd%3Btouch%20ran-2%60" },
    { "a,b;cd;touch ran-3 &", "a%2Cb%3Bcd%3Btouch%20ran-3%20%26" },
    { "['x'] 100% \\ end", "%5B%27x%27%5D%20100%25%20%5C%20end" },
    { "T\xc3\xa9l\xc3\xa9" "chargements \xe2\x98\x83", "T%C3%A9l%C3%A9chargements%20%E2%98%83" },
    { "line\nbreak", "line%0Abreak" },
    { "-_.~AZaz09", "-_.~AZaz09" },
};

class FileManagerTest : public ::testing::Test
{
protected:
    /** The folder to reveal, below a folder with the tricky name. */
    juce::File itemBelow (const TrickyName& tricky) const
    {
        // The name needs fromUTF8 because some entries hold bytes outside ASCII. The plain
        // "Downloads" below it gives the tests a fixed word to look for in the arguments.
        auto item = home.folder().getChildFile (juce::String::fromUTF8 (tricky.name)).getChildFile ("Downloads");
        item.createDirectory();
        return item;
    }

    juce::String uriBelow (const TrickyName& tricky) const
    {
        // Only the tricky part is written escaped; the home folder's path goes in unchanged.
        return "file://" + home.folder().getFullPathName() + "/" + tricky.escaped + "/Downloads";
    }

    void expectNoCommandRan() const
    {
        // A cd without an argument goes to $HOME, so a command that ran would leave its file
        // directly in the home folder, whatever the working directory was.
        for (auto* name : { "ran-1", "ran-2", "ran-3" })
            EXPECT_FALSE (home.folder().getChildFile (name).exists()) << name;
    }

    test::TempHome home;
    test::StandInPrograms programs { home.folder() };
};

TEST_F (FileManagerTest, UriEscapesEveryByteOutsideTheUnreservedSet)
{
    // The temporary home's own path must need no escaping for the expected texts below.
    ASSERT_EQ (fileUri (home.folder().getFullPathName()), "file://" + home.folder().getFullPathName());

    for (auto& tricky : trickyNames)
    {
        SCOPED_TRACE (tricky.escaped);
        EXPECT_EQ (fileUri (itemBelow (tricky).getFullPathName()), uriBelow (tricky));
    }
}

TEST_F (FileManagerTest, FileManagerIsAskedWithTheItemsUriAsOneArgument)
{
    programs.add ("gdbus", 0);
    programs.add ("xdg-open", 0);

    for (auto& tricky : trickyNames)
    {
        SCOPED_TRACE (tricky.escaped);
        // Earlier names have left their runs in the record, so one call must raise the count by
        // exactly one.
        auto before = programs.runsOf ("gdbus").size();

        EXPECT_EQ (showInFileManager (itemBelow (tricky).getFullPathName()), RevealResult::ShownByFileManager);

        auto runs = programs.runsOf ("gdbus");
        ASSERT_EQ (runs.size(), before + 1);
        auto& arguments = runs.back();

        EXPECT_TRUE (arguments.contains ("--session"));
        // A missing option gives index -1, so the lookup falls on argument 0 and the comparison
        // fails instead of reading out of range.
        EXPECT_EQ (arguments[arguments.indexOf ("--dest") + 1], "org.freedesktop.FileManager1");
        EXPECT_EQ (arguments[arguments.indexOf ("--object-path") + 1], "/org/freedesktop/FileManager1");
        EXPECT_EQ (arguments[arguments.indexOf ("--method") + 1], "org.freedesktop.FileManager1.ShowItems");

        // The URI list, then the empty start-up id, close the argument vector.
        ASSERT_GE (arguments.size(), 2);
        // The URI stands between single quotes inside the list. A quote in the name arrives as
        // %27, as in it%27s, and so cannot end that text early.
        EXPECT_EQ (arguments[arguments.size() - 2], "['" + uriBelow (tricky) + "']");
        EXPECT_EQ (arguments[arguments.size() - 1], "");

        juce::StringArray holdingTheName;

        for (auto& argument : arguments)
            if (argument.contains ("Downloads"))
                holdingTheName.add (argument);

        EXPECT_EQ (holdingTheName.size(), 1);
    }

    // The fallback must stay untouched as long as gdbus reports success.
    EXPECT_FALSE (programs.hasRun ("xdg-open"));
    expectNoCommandRan();
}

TEST_F (FileManagerTest, WithoutAFileManagerTheParentFolderOpensAsOnePlainArgument)
{
    // With gdbus set to 1 instead of 0, the reveal counts as failed and the parent folder is
    // opened.
    programs.add ("gdbus", 1);
    programs.add ("xdg-open", 0);

    for (auto& tricky : trickyNames)
    {
        SCOPED_TRACE (tricky.escaped);
        auto item = itemBelow (tricky);
        auto asked = programs.runsOf ("gdbus").size();
        auto opened = programs.runsOf ("xdg-open").size();

        EXPECT_EQ (showInFileManager (item.getFullPathName()), RevealResult::ParentFolderOpened);

        EXPECT_EQ (programs.runsOf ("gdbus").size(), asked + 1);
        auto runs = programs.runsOf ("xdg-open");
        ASSERT_EQ (runs.size(), opened + 1);
        // Compares the whole argument vector: a single entry holding the raw path, neither escaped
        // nor turned into a URI.
        EXPECT_EQ (runs.back(), juce::StringArray (item.getParentDirectory().getFullPathName()));
    }

    expectNoCommandRan();
}

TEST_F (FileManagerTest, FailuresOfBothProgramsAreReportedAndRelativePathsStartNothing)
{
    programs.add ("gdbus", 1);
    programs.add ("xdg-open", 3);
    auto item = itemBelow (trickyNames[0]);

    EXPECT_EQ (showInFileManager (item.getFullPathName()), RevealResult::NotShown);
    EXPECT_EQ (programs.runsOf ("xdg-open").size(), 1u);

    // A relative or empty path has to be refused before a program starts, so both counts stay at
    // the 1 left by the call above.
    EXPECT_EQ (showInFileManager ("Downloads"), RevealResult::NotShown);
    EXPECT_EQ (showInFileManager (""), RevealResult::NotShown);
    EXPECT_EQ (programs.runsOf ("gdbus").size(), 1u);
    EXPECT_EQ (programs.runsOf ("xdg-open").size(), 1u);
}
} // namespace
} // namespace velm::platform
