/*
 * Covers the settings file from first start to failed save, and sharing one Settings object
 * between threads. A Settings object loads the file when constructed and changes only memory
 * through its setters until save writes all keys, so tests build a second object to see what was
 * stored. Unreadable documents give a complete set of defaults, while a mistyped member loses only
 * its own value.
 */
#include "model/Settings.h"
#include "storage/AppPaths.h"
#include "support/FileSizeLimit.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace velm
{
namespace
{
class SettingsTest : public ::testing::Test
{
protected:
    // ASSERT leaves only this helper, not the calling test, which then carries on with the failure
    // recorded.
    void writeSettingsFile (const juce::String& text)
    {
        ASSERT_TRUE (home.dataFolder().createDirectory());
        ASSERT_TRUE (settingsFile.replaceWithText (text));
    }

    static void expectDefaults (const Settings& settings)
    {
        EXPECT_EQ (settings.snapshot(), Settings::Values {});
    }

    // Order matters: members are initialised as declared, so the temporary home exists before
    // AppPaths is asked for the settings path.
    test::TempHome home;
    juce::File settingsFile = AppPaths::settingsFile();
};
} // namespace

TEST_F (SettingsTest, WithoutAFileEverythingIsDefaultAndNothingIsWritten)
{
    Settings settings;

    EXPECT_EQ (settings.file(), settingsFile);
    EXPECT_FALSE (settings.keepInstallers());
    EXPECT_FALSE (settings.betaUpdates());
    EXPECT_EQ (settings.downloadDir(), "");
    // Constructing and reading must not create even the folder; only saving may touch the disk.
    EXPECT_FALSE (home.dataFolder().exists());
}

TEST_F (SettingsTest, SaveWritesAllThreeKeysInOrderWithCrLf)
{
    // One known key and one unknown: saving adds the two missing known keys with their defaults
    // and drops "other".
    writeSettingsFile (R"({"beta_updates": true, "other": 1})");
    Settings settings;

    EXPECT_TRUE (settings.betaUpdates());
    EXPECT_FALSE (settings.keepInstallers());
    EXPECT_EQ (settings.downloadDir(), "");

    ASSERT_TRUE (settings.save());
    auto text = settingsFile.loadFileAsString();

    auto keep = text.indexOf ("\"keep_installers\": false");
    auto beta = text.indexOf ("\"beta_updates\": true");
    auto folder = text.indexOf ("\"download_dir\": \"\"");
    // indexOf gives -1 for missing text, so this chain checks presence as well as order: a missing
    // key breaks one of the comparisons.
    EXPECT_TRUE (keep > 0 && keep < beta && beta < folder) << text;
    EXPECT_FALSE (text.contains ("other"));
    // Three keys and the two braces make five lines.
    EXPECT_GE (juce::StringArray::fromLines (text).size(), 5) << "one key per line";
    // With every CR LF pair removed, a CR or LF that remains must have stood alone.
    EXPECT_EQ (text.replace ("\r\n", "").indexOfAnyOf ("\r\n"), -1) << "every line ends in CR LF";
    EXPECT_FALSE (text.startsWith ("\xef\xbb\xbf"));
}

TEST_F (SettingsTest, ValuesRoundTripThroughTheFile)
{
    {
        Settings settings;
        settings.setKeepInstallers (true);
        settings.setBetaUpdates (true);
        // Accents, quotes and a backslash test both the encoding and the JSON escaping. fromUTF8
        // is needed because JUCE's plain char constructor expects ASCII.
        settings.setDownloadDir (juce::String::fromUTF8 ("/home/ada/Téléchargements/\"quoted\" \\ dir"));
        ASSERT_TRUE (settings.save());
    }

    Settings reread;
    EXPECT_TRUE (reread.keepInstallers());
    EXPECT_TRUE (reread.betaUpdates());
    EXPECT_EQ (reread.downloadDir(), juce::String::fromUTF8 ("/home/ada/Téléchargements/\"quoted\" \\ dir"));
}

TEST_F (SettingsTest, WrongTypesFallBackToTheirDefaults)
{
    // The expected values are keepInstallers, betaUpdates and downloadDir in that order. Integer 1
    // is accepted as true, but 1.0 and the text "true" are not, and the number 42 becomes the
    // folder text "42".
    const struct
    {
        const char* document;
        Settings::Values expected;
    } cases[] = {
        { R"({"keep_installers": 1})", { true, false, "" } },
        { R"({"keep_installers": "true"})", { false, false, "" } },
        { R"({"keep_installers": "yes", "beta_updates": 1.0})", { false, false, "" } },
        { R"({"beta_updates": 0, "keep_installers": true})", { true, false, "" } },
        { R"({"download_dir": ["/tmp"]})", { false, false, "" } },
        { R"({"download_dir": null})", { false, false, "" } },
        { R"({"download_dir": 42})", { false, false, "42" } },
        { R"([{"keep_installers": true}])", {} },
        { R"("keep_installers")", {} },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.document);
        writeSettingsFile (c.document);
        // A new object for each case, since the file is read at construction.
        EXPECT_EQ (Settings().snapshot(), c.expected);
    }
}

TEST_F (SettingsTest, RelativeDownloadFolderIsKeptAndSavedUnchanged)
{
    writeSettingsFile (R"({"download_dir": "installers/../here"})");
    Settings settings;
    EXPECT_EQ (settings.downloadDir(), "installers/../here");

    // Changes an unrelated setting so that the save rewrites the folder too; the path must come
    // back without being resolved or made absolute.
    settings.setBetaUpdates (true);
    ASSERT_TRUE (settings.save());
    EXPECT_EQ (Settings().downloadDir(), "installers/../here");
}

TEST_F (SettingsTest, DamagedFileOrAFolderGivesTheDefaults)
{
    // The first key is complete before the cut, yet its true must not be used: a document that
    // does not parse is dropped as a whole.
    writeSettingsFile ("{\"keep_installers\": true, \"beta_upd");
    expectDefaults (Settings());

    const unsigned char binary[] = { 0xff, 0xfe, 0x7b, 0x00, 0x22, 0x6b, 0xc3 };
    ASSERT_TRUE (settingsFile.replaceWithData (binary, sizeof (binary)));
    expectDefaults (Settings());

    ASSERT_TRUE (settingsFile.replaceWithText (""));
    expectDefaults (Settings());

    ASSERT_TRUE (settingsFile.deleteFile());
    ASSERT_TRUE (settingsFile.createDirectory());
    Settings overAFolder;
    expectDefaults (overAFolder);
    // A directory in the file's place must make save report failure, and the directory must not be
    // replaced.
    EXPECT_FALSE (overAFolder.save());
    EXPECT_TRUE (settingsFile.isDirectory());
}

TEST_F (SettingsTest, FailedSaveLeavesThePreviousFileWhole)
{
    writeSettingsFile (R"({"keep_installers": true})");

    Settings settings;
    settings.setKeepInstallers (false);
    {
        // The first key's quoted name alone takes 17 characters, so the new document cannot fit in
        // 16 bytes and the write fails partway.
        test::ScopedFileSizeLimit full (16);
        EXPECT_FALSE (settings.save());
    }

    EXPECT_EQ (settingsFile.loadFileAsString(), R"({"keep_installers": true})");
}

// The download worker reads while the settings page writes; every value it sees must be a
// whole one. Meaningful above all under the thread sanitizer.
TEST_F (SettingsTest, SnapshotsTakenDuringChangesHoldWholeValues)
{
    Settings settings;
    // 210 characters against 6, so a mix of the two values would match neither and be counted.
    const juce::String first = "/home/ada/" + juce::String::repeatedString ("a", 200);
    const juce::String second = "/mnt/b";
    std::atomic<bool> done { false };
    std::atomic<int> torn { 0 };

    std::thread worker ([&]
    {
        while (! done)
        {
            auto values = settings.snapshot();

            // Empty is allowed because the worker may take a snapshot before the first setter
            // runs.
            if (values.downloadDir.isNotEmpty() && values.downloadDir != first && values.downloadDir != second)
                ++torn;
        }
    });

    for (int i = 0; i < 20000; ++i)
    {
        // These are two separate calls, so a snapshot may pair a new folder with the previous
        // flag; only the folder text is checked for being whole.
        settings.setDownloadDir (i % 2 == 0 ? first : second);
        settings.setKeepInstallers (i % 2 == 0);
    }

    // Must come before join, or the worker would loop for ever. After join, torn can no longer
    // change.
    done = true;
    worker.join();
    EXPECT_EQ (torn, 0);
}
} // namespace velm
