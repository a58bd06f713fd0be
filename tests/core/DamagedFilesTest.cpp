/*
 * Damages five files that start-up reads, one at a time, and checks that only what depends on the
 * damaged one is lost. The fixture writes valid samples into a temporary home and keeps their
 * bytes. startUp() loads a new AppState and reduces it to five flags, withMissing() gives the
 * flags expected for one lost file, and the tests compare the two. sampleFiles(), originals and
 * the flag list in withMissing() share one index and must keep the same order. The damaging tests
 * write a file back whole before they turn to the next.
 */
#include "site/SiteConstants.h"
#include "state/AppState.h"
#include "storage/AppPaths.h"
#include "storage/SecretStore.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace velm
{
namespace
{
// The terminating zero is not counted by getNumBytesAsUTF8, so the block holds the bytes of the
// text and no more.
juce::MemoryBlock bytesOf (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

// What start-up read from the files, in the terms a user would notice.
struct Started
{
    bool settingsRead = false;   // the saved settings, not the defaults
    bool catalogueRead = false;  // the cached catalogue's product
    bool messagesRead = false;   // the saved message state
    bool signedIn = false;
    bool libraryRead = false;    // the cached library

    // Compares all five flags, so a part that was read although it should be lost fails a test
    // too.
    bool operator== (const Started&) const = default;
};

// Lets gtest name the flags when a comparison fails; each prints as 0 or 1.
std::ostream& operator<< (std::ostream& out, const Started& s)
{
    return out << "settings " << s.settingsRead << ", catalogue " << s.catalogueRead << ", messages " << s.messagesRead
               << ", signed in " << s.signedIn << ", library " << s.libraryRead;
}

// A program run of small sample files, each damaged in turn: truncated at every length, or
// replaced by random bytes. Start-up must succeed and read a damaged file as a missing one.
class DamagedFilesTest : public ::testing::Test
{
protected:
    DamagedFilesTest()
    {
        AppPaths::appDataFolder().createDirectory();
        // Sample values have to differ from what start-up falls back on, or a lost file would look
        // like one that was read.
        AppPaths::settingsFile().replaceWithText (Settings::toText ({ true, true, "/home/ada/Plugins" }));
        AppPaths::manifestFile().replaceWithText ("{\"team_id\":\"" + site::publisherId()
                                                  + "\",\"products\":[{\"slug\":\"velm-verb\",\"name\":\"Velm Verb\"}]}");
        AppPaths::marketingFile().replaceWithText (R"({"usage": false, "dismissed": ["spring:hero"]})");

        AuthSession session;
        // Stored through AuthSession, so the sample doesn't depend on how the token file is laid
        // out.
        session.storeTokens (juce::JSON::parse (R"({"access_token":"a1","refresh_token":"r1","expires_in":3600})"));
        SecretStore::writeSecret ("library", bytesOf (R"({"library": {"items": [{"slug": "velm-verb", "state": "owned"}]}, "me": {}})"));

        for (auto& file : sampleFiles())
        {
            juce::MemoryBlock bytes;
            // The size matters as well: an empty sample would give the truncation loop no rounds,
            // and it would pass without testing anything.
            EXPECT_TRUE (file.loadFileAsData (bytes) && bytes.getSize() > 0) << file.getFullPathName();
            originals.push_back (bytes);
        }
    }

    static std::vector<juce::File> sampleFiles()
    {
        // Index 3 is the token file, which withMissing() refers to by number.
        return { AppPaths::settingsFile(), AppPaths::manifestFile(), AppPaths::marketingFile(),
                 juce::File (SecretStore::secretPath ("tokens")), juce::File (SecretStore::secretPath ("library")) };
    }

    static Started startUp()
    {
        AppState state;
        state.loadCache();
        state.loadMessageState();

        Started started;
        // All three values have to match, so settings that were read only in part count as not
        // read.
        started.settingsRead = state.settings.snapshot() == Settings::Values { true, true, "/home/ada/Plugins" };
        started.catalogueRead = state.manifest.find ("velm-verb") != nullptr;
        // The sample turns usage off, while a lost file is expected to leave it on.
        started.messagesRead = ! state.usageEnabled();
        started.signedIn = state.auth.isSignedIn();
        started.libraryRead = state.hasLibrary && state.library.find ("velm-verb") != nullptr;
        return started;
    }

    /** What start-up reads when file `index` reads as missing. */
    static Started withMissing (size_t index)
    {
        Started expected { true, true, true, true, true };
        // In the order of sampleFiles(). Index 1 clears catalogueRead alone; index 3 clears
        // signedIn here and libraryRead below.
        bool* members[] = { &expected.settingsRead, &expected.catalogueRead, &expected.messagesRead, &expected.signedIn,
                            &expected.libraryRead };
        *members[index] = false;

        // Signed out, the cached library is not read at all.
        if (index == 3)
            expected.libraryRead = false;

        return expected;
    }

    test::TempHome home;
    std::vector<juce::MemoryBlock> originals;
};
} // namespace

TEST_F (DamagedFilesTest, TheUndamagedSampleReadsWhole)
{
    // Backs up the tests below: if a whole sample were already unreadable, its damaged forms would
    // meet their expectation without proving anything.
    EXPECT_EQ (startUp(), (Started { true, true, true, true, true }));
}

TEST_F (DamagedFilesTest, EveryTruncationReadsAsAMissingFile)
{
    auto files = sampleFiles();

    for (size_t index = 0; index < files.size(); ++index)
    {
        auto& original = originals[index];

        // Starts with an existing but empty file and stops one byte short of the whole, because
        // the full length is the valid sample.
        for (size_t length = 0; length < original.getSize(); ++length)
        {
            SCOPED_TRACE (files[index].getFileName() + " cut to " + juce::String ((int) length) + " bytes");
            files[index].replaceWithData (original.getData(), length);
            EXPECT_EQ (startUp(), withMissing (index));
        }

        files[index].replaceWithData (original.getData(), original.getSize());
    }
}

TEST_F (DamagedFilesTest, RandomBytesReadAsAMissingFile)
{
    auto files = sampleFiles();
    // The fixed seed gives the same bytes on each run, so a failure can be repeated.
    juce::Random random (20240611);

    for (size_t index = 0; index < files.size(); ++index)
    {
        // At the file's own size the length can't give the damage away; one byte and 4096 bytes
        // try a very short and a longer file.
        for (auto size : { originals[index].getSize(), (size_t) 1, (size_t) 4096 })
        {
            SCOPED_TRACE (files[index].getFileName() + ", " + juce::String ((int) size) + " random bytes");
            juce::MemoryBlock noise (size);
            random.fillBitsRandomly (noise.getData(), noise.getSize());
            files[index].replaceWithData (noise.getData(), noise.getSize());
            EXPECT_EQ (startUp(), withMissing (index));
        }

        files[index].replaceWithData (originals[index].getData(), originals[index].getSize());
    }
}
} // namespace velm
