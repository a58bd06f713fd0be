/*
 * Checks how installed plug-ins are found and where their versions come from. The tests write
 * plug-in files, bundle folders and JSON uninstall entries into a temporary home, then call
 * detectInstallation() or one of the two version readers, pluginFileVersion() for a file and
 * uninstallDisplayVersion() for the entries. The fixture's DetectionPlaces says where to look,
 * which keeps the machine's real entries out of the results. Unusable input is expected to give an
 * empty version instead of an error, and a file that exists counts as found even without a
 * version. The last test compares versions on hand-made data and needs no files.
 */
#include "installs/Detection.h"
#include "installs/PluginFileVersion.h"
#include "tools/store/ElfFile.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace velm
{
namespace
{
class DetectionTest : public ::testing::Test
{
protected:
    test::TempHome home;
    juce::File machineEntries = home.folder().getChildFile ("machine-uninstall");
    juce::File userEntries = home.folder().getChildFile ("user-uninstall");
    // The order matters: the machine folder is asked before the user folder. It is built from the
    // members above and must stay below them.
    DetectionPlaces places { home.folder(), { machineEntries, userEntries } };

    // The file name is the package id followed by "_is1.json". The lookup is given the bare id
    // too, so callers never add the suffix themselves.
    void writeEntry (const juce::File& folder, const juce::String& pkgId, const juce::String& json)
    {
        folder.createDirectory();
        folder.getChildFile (pkgId + "_is1.json").replaceWithText (json);
    }

    static BundleEntry bundle (const juce::String& format, const juce::String& path)
    {
        BundleEntry entry;
        entry.format = format;
        entry.path = path;
        return entry;
    }
};
} // namespace

TEST_F (DetectionTest, FileVersionIsTheFirstThreeNumbersOfThePackageNote)
{
    auto plugin = home.folder().getChildFile ("plugin.so");
    auto elf = store::elfWithPackageMetadata ("{\"version\":\"3.1.4.1592\"}");
    plugin.replaceWithData (elf.getData(), elf.getSize());

    EXPECT_EQ (pluginFileVersion (plugin.getFullPathName()), "3.1.4");
}

TEST_F (DetectionTest, FilesWithoutAUsableNoteHaveNoVersion)
{
    struct Case
    {
        const char* what;
        juce::MemoryBlock content;
    };

    auto noVersion = store::elfWithPackageMetadata ("{\"name\":\"verb\"}");
    auto badJson = store::elfWithPackageMetadata ("{\"version\":");
    auto numberVersion = store::elfWithPackageMetadata ("{\"version\":3}");
    auto good = store::elfWithPackageMetadata ("{\"version\":\"1.2.3\"}");
    // A valid file without its last 20 bytes, so the data ends before the note does.
    juce::MemoryBlock truncated (good.getData(), good.getSize() - 20);
    // In a 64-bit ELF header, 0x20 holds the position of the program headers and 0x38 their
    // number. The position becomes 0x7fffffffffffff00 and the number 16. At 56 bytes each the
    // table takes 896 bytes, but only 255 remain up to the largest signed 64-bit value, so a
    // bounds check that adds the two would overflow.
    auto headersFarAway = good;
    headersFarAway.copyFrom ("\x00\xff\xff\xff\xff\xff\xff\x7f", 0x20, 8);
    headersFarAway.copyFrom ("\x10\x00", 0x38, 2);
    juce::MemoryBlock notElf ("just some text that is long enough to look like a header", 56);

    const Case cases[] = {
        { "no version member", noVersion }, { "bad JSON", badJson }, { "version not a string", numberVersion },
        { "truncated note", truncated },    { "not ELF", notElf },   { "empty file", {} },
        { "program headers near the largest offset", headersFarAway },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        auto file = home.folder().getChildFile ("case.so");
        file.replaceWithData (c.content.getData(), c.content.getSize());
        EXPECT_EQ (pluginFileVersion (file.getFullPathName()), "");
    }

    // A path with no file and an empty path have to answer like a broken file.
    EXPECT_EQ (pluginFileVersion (home.folder().getChildFile ("missing.so").getFullPathName()), "");
    EXPECT_EQ (pluginFileVersion (""), "");
}

// A library made by the real linker, so the reader agrees with what `ld --package-metadata` writes.
TEST_F (DetectionTest, ReadsTheNoteOfARealLinkedLibrary)
{
    auto fixture = juce::File (juce::String (VELM_FIXTURE_PLUGIN));
    // Stops here if the library was not built, instead of reporting a wrong version below.
    ASSERT_TRUE (fixture.existsAsFile());
    EXPECT_EQ (pluginFileVersion (fixture.getFullPathName()), "3.1.4");
}

TEST_F (DetectionTest, BundleFoldersAreReadThroughTheirInnerFile)
{
    auto folder = home.folder().getChildFile (".vst3");
    auto withVersion = store::writeVst3Bundle (folder, "Velm Verb", "2.0.1.7");
    // A bundle written with an empty version is still found as a folder but yields no version, so
    // the two results are independent.
    auto withoutInner = store::writeVst3Bundle (folder, "Velm Echo", "");

    PlatformBuild build;
    build.bundles = { bundle ("VST3", "~/.vst3/Velm Verb.vst3"), bundle ("VST3", withoutInner.getFullPathName()) };

    auto installation = detectInstallation (build, places);
    ASSERT_EQ (installation.formats.size(), 2u);
    EXPECT_TRUE (installation.formats[0].found);
    // The path comes back as the build gave it, with the tilde, although the lookup resolved it
    // against the home in `places`.
    EXPECT_EQ (installation.formats[0].path, "~/.vst3/Velm Verb.vst3");
    EXPECT_EQ (installation.formats[0].version, "2.0.1");
    EXPECT_TRUE (installation.formats[1].found);
    EXPECT_EQ (installation.formats[1].version, "");
    EXPECT_EQ (pluginFileVersion (withVersion.getFullPathName()), "2.0.1");
}

TEST_F (DetectionTest, MacStylePathsAreAlsoLookedForBelowTheHome)
{
    auto below = home.folder().getChildFile ("Library/Audio/Plug-Ins/CLAP");
    below.createDirectory();
    auto elf = store::elfWithPackageMetadata ("{\"version\":\"1.0.0\"}");
    below.getChildFile ("Velm.clap").replaceWithData (elf.getData(), elf.getSize());

    PlatformBuild build;
    build.bundles = { bundle ("CLAP", "/Library/Audio/Plug-Ins/CLAP/Velm.clap") };

    auto installation = detectInstallation (build, places);
    ASSERT_EQ (installation.formats.size(), 1u);
    EXPECT_TRUE (installation.formats[0].found);
    // Here the result is the place where the file was found and not the path the build gave,
    // unlike a path with a tilde, which is kept as written.
    EXPECT_EQ (installation.formats[0].path, home.folder().getFullPathName() + "/Library/Audio/Plug-Ins/CLAP/Velm.clap");
    EXPECT_EQ (installation.formats[0].version, "1.0.0");
}

TEST_F (DetectionTest, MissingBundlesWithAUserOnlyEntryKeepTheirEntriesAndTheVersion)
{
    writeEntry (userEntries, "OrvonicVerb", "{\"DisplayVersion\":\"1.4.0\"}");

    PlatformBuild build;
    // Four bundles give two formats: the one with an empty path is dropped, and the uninstaller is
    // reported through hasUninstaller. The two with a missing file stay in the list as not found.
    build.bundles = { bundle ("VST3", "~/.vst3/Missing.vst3"), bundle ("CLAP", "~/.clap/Missing.clap"),
                      bundle ("VST3", ""), bundle ("Uninstaller", "~/.local/share/Orvonic/missing-uninstall") };
    build.pkgIds = { "OrvonicVerb" };

    auto installation = detectInstallation (build, places);
    ASSERT_EQ (installation.formats.size(), 2u);

    for (auto& format : installation.formats)
    {
        EXPECT_FALSE (format.found);
        EXPECT_EQ (format.version, "");
    }

    EXPECT_EQ (installation.formats[0].path, "~/.vst3/Missing.vst3");
    // The version of the entry is reported for the installation as a whole and not copied to the
    // formats, whose files are missing.
    EXPECT_EQ (installation.registryVersion, "1.4.0");
    EXPECT_FALSE (installation.hasUninstaller);
}

TEST_F (DetectionTest, EntriesAloneMakeOneFoundFormatWithTheHighestVersion)
{
    // Versions are compared number by number, so 1.10 is higher than 1.2, although it would be
    // lower as text or as a decimal. The id "Absent" has no entry and is passed over.
    writeEntry (machineEntries, "VerbA", "{\"DisplayVersion\":\"1.2\"}");
    writeEntry (userEntries, "VerbB", "{\"DisplayVersion\":\"1.10\"}");

    PlatformBuild build;
    build.pkgIds = { "VerbA", "VerbB", "Absent" };

    auto installation = detectInstallation (build, places);
    ASSERT_EQ (installation.formats.size(), 1u);
    // With neither bundles nor formats in the build, the entries stand for a single VST3 format
    // without a path. Naming two formats, as below, gives two.
    EXPECT_EQ (installation.formats[0].format, "VST3");
    EXPECT_EQ (installation.formats[0].path, "");
    EXPECT_EQ (installation.formats[0].version, "1.10");
    EXPECT_TRUE (installation.formats[0].found);

    build.formats = { "VST3", "CLAP" };
    EXPECT_EQ (detectInstallation (build, places).formats.size(), 2u);
}

TEST_F (DetectionTest, UninstallEntryValueTypes)
{
    struct Case
    {
        const char* machine;
        const char* user;
        const char* expected;
    };

    // A whole number is taken as text, so 5 gives "5", while a fraction, an array or a boolean
    // gives nothing. A machine entry that is not JSON is passed over for the user's, but one with
    // a blank version ends the search with an empty result. Spaces around a version are trimmed.
    const Case cases[] = {
        { "{\"DisplayVersion\":\"2.0.1\"}", nullptr, "2.0.1" },
        { "{\"DisplayVersion\":5}", nullptr, "5" },
        { "{\"DisplayVersion\":5.5}", nullptr, "" },
        { "{\"DisplayVersion\":[\"1.0\"]}", nullptr, "" },
        { "{\"DisplayVersion\":true}", nullptr, "" },
        { "[\"DisplayVersion\"]", nullptr, "" },
        { "not json", "{\"DisplayVersion\":\"3.0\"}", "3.0" },
        { "{\"DisplayVersion\":\"  \"}", "{\"DisplayVersion\":\"3.0\"}", "" },
        { "{\"DisplayVersion\":\" 1.1 \"}", "{\"DisplayVersion\":\"3.0\"}", "1.1" },
        { nullptr, "{\"DisplayVersion\":\"3.0\"}", "3.0" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.machine ? c.machine : "-") + " / " + (c.user ? c.user : "-"));
        // Both folders are emptied for each case, or an entry of the case before would answer
        // where this one has none.
        machineEntries.deleteRecursively();
        userEntries.deleteRecursively();

        if (c.machine != nullptr)
            writeEntry (machineEntries, "Verb", c.machine);

        if (c.user != nullptr)
            writeEntry (userEntries, "Verb", c.user);

        EXPECT_EQ (uninstallDisplayVersion ("Verb", places), c.expected);
    }
}

// Far deeper nesting than any entry or note needs would exhaust the stack of a recursive
// reader; both files stay below their size caps, so only the reader's depth limit saves us.
TEST_F (DetectionTest, DeeplyNestedEntriesAndNotesReadAsNothing)
{
    const auto deep = juce::String::repeatedString ("[", 100000);
    writeEntry (machineEntries, "Verb", deep);
    // The nesting starts at the root in the machine entry and inside DisplayVersion here, so
    // neither place may get past the limit.
    writeEntry (userEntries, "Verb", "{\"DisplayVersion\":" + deep + "}");
    EXPECT_EQ (uninstallDisplayVersion ("Verb", places), "");

    auto plugin = home.folder().getChildFile ("deep.so");
    auto elf = store::elfWithPackageMetadata ("{\"version\":" + juce::String::repeatedString ("[", 60000) + "}");
    plugin.replaceWithData (elf.getData(), elf.getSize());
    EXPECT_EQ (pluginFileVersion (plugin.getFullPathName()), "");

    PlatformBuild build;
    build.bundles = { bundle ("VST3", plugin.getFullPathName()) };
    build.pkgIds = { "Verb" };
    auto installation = detectInstallation (build, places);
    ASSERT_EQ (installation.formats.size(), 1u);
    EXPECT_TRUE (installation.formats[0].found);
    EXPECT_EQ (installation.formats[0].version, "");
    EXPECT_EQ (installation.registryVersion, "");
}

TEST_F (DetectionTest, IdentifiersThatLeaveTheEntryFolderAreIgnored)
{
    // The file lies one level above both entry folders, just where "../Escaped" would lead, so a
    // result of 9.9 would show that the id was followed.
    writeEntry (home.folder(), "Escaped", "{\"DisplayVersion\":\"9.9\"}");

    EXPECT_EQ (uninstallDisplayVersion ("../Escaped", places), "");
    EXPECT_EQ (uninstallDisplayVersion ("", places), "");
}

TEST_F (DetectionTest, UninstallerIsNeverAFormat)
{
    auto uninstaller = home.folder().getChildFile ("uninstall-verb");
    // The file exists, so the empty format list comes from its kind and not from a failed search.
    uninstaller.replaceWithText ("#!/bin/sh\n");

    PlatformBuild build;
    build.bundles = { bundle ("Uninstaller", uninstaller.getFullPathName()) };

    auto installation = detectInstallation (build, places);
    EXPECT_TRUE (installation.formats.empty());
    EXPECT_TRUE (installation.hasUninstaller);
}

TEST (InstalledVersions, LowestAndOlderThan)
{
    Installation installation;
    // LV2 has the lowest version but was not found, and AU was found but has no version. Both are
    // left out, which leaves 2.1.0 and 2.0.9 to compare.
    installation.formats = { { "VST3", "a", "2.1.0", true }, { "CLAP", "b", "2.0.9", true },
                             { "LV2", "c", "1.0.0", false }, { "AU", "d", "", true } };

    EXPECT_EQ (lowestInstalledVersion (installation), "2.0.9");
    // The comparison is strict: 2.0.9 is older than 2.1.0 but not than itself. With an empty
    // version to compare against, nothing counts as older.
    EXPECT_TRUE (hasFormatOlderThan (installation, "2.1.0"));
    EXPECT_FALSE (hasFormatOlderThan (installation, "2.0.9"));
    EXPECT_FALSE (hasFormatOlderThan (installation, ""));

    Installation ties;
    // 1.2 and 1.2.0 are equal as versions, and the first one in the list is returned as it was
    // written.
    ties.formats = { { "VST3", "a", "1.2", true }, { "CLAP", "b", "1.2.0", true } };
    EXPECT_EQ (lowestInstalledVersion (ties), "1.2");
    EXPECT_EQ (lowestInstalledVersion ({}), "");
}
} // namespace velm
