/*
 * Follows an update from the store's JSON answer to the words and buttons the user sees, and
 * checks the signing key that turns updates on. The answers are built in memory as ApiResult
 * values, and the text tests start from a Release made by hand, so no server is used. Version
 * comparisons and messages take the running version to be 0.2.5 and have to change along with it.
 * Tests that depend on the site's address or key replace it for their own scope with ScopedSite.
 */
#include "site/SiteConstants.h"
#include "core/StoreFixture.h"
#include "update/Release.h"
#include "update/ReleaseSignature.h"
#include "update/UpdateInstaller.h"
#include "update/UpdateTexts.h"
#include "update/Updater.h"

#include <gtest/gtest.h>

namespace velm::updater
{
namespace
{
// The hash in capitals and the number among the notes are deliberate: they must come out as
// "abcdef" and as the text "2".
constexpr const char* goodAnswer = R"({"available": true, "version": "0.3.0", "url": "https://x/o.run",
    "sha256": "ABCDEF", "ed_signature": "c2ln", "length": 1234, "notes": ["One", 2], "critical": true})";

ApiResult answer (int status, const juce::String& json)
{
    ApiResult result;
    result.status = status;
    result.json = juce::JSON::parse (json);
    return result;
}

/** The good answer with one member replaced, or removed when `value` is null. */
ApiResult answerWith (const char* member, const char* value)
{
    // Parsed again on each call, because a copied var shares its object and a change for one case
    // would carry over to the next.
    auto json = juce::JSON::parse (goodAnswer);

    if (value == nullptr)
        json.getDynamicObject()->removeProperty (member);
    else
        json.getDynamicObject()->setProperty (member, juce::JSON::parse (juce::String ("[") + value + "]")[0]);

    ApiResult result;
    result.status = 200;
    result.json = json;
    return result;
}

// Sets only what the version check, the messages and the dialog are tested with. The other members
// keep their defaults, so this is no complete release to install.
Release releaseOf (const char* version, bool critical, juce::StringArray notes)
{
    Release release;
    release.version = version;
    release.critical = critical;
    release.notes = std::move (notes);
    return release;
}
} // namespace

TEST (UpdateRelease, ReadsEveryFieldOfAnAnswer)
{
    auto release = releaseFromAnswer (answer (200, goodAnswer));
    ASSERT_TRUE (release.has_value());
    EXPECT_EQ (release->version, "0.3.0");
    EXPECT_EQ (release->url, "https://x/o.run");
    EXPECT_EQ (release->sha256, "abcdef");
    EXPECT_EQ (release->edSignature, "c2ln");
    EXPECT_EQ (release->length, 1234);
    EXPECT_EQ (release->notes, juce::StringArray ({ "One", "2" }));
    EXPECT_TRUE (release->critical);
}

TEST (UpdateRelease, YieldsNoReleaseUnlessAvailableSignedAndSized)
{
    struct Case
    {
        const char* member;
        const char* value;
        bool yields;
    };

    // The types are not treated alike: "available" may be the number 1 but not the text "true",
    // while "length" may be the text "77". A missing hash or address does not stop a release from
    // being read, but a missing version, signature or length does.
    const Case cases[] = {
        { "available", "false", false },   { "available", nullptr, false },    { "available", "\"true\"", false },
        { "available", "1", true },        { "version", "\"\"", false },       { "version", nullptr, false },
        { "ed_signature", "\"\"", false }, { "ed_signature", nullptr, false }, { "length", "0", false },
        { "length", "-5", false },         { "length", nullptr, false },       { "length", "\"77\"", true },
        { "sha256", nullptr, true },       { "url", nullptr, true },           { "notes", "\"a line\"", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.member) + " = " + (c.value != nullptr ? c.value : "(absent)"));
        EXPECT_EQ (releaseFromAnswer (answerWith (c.member, c.value)).has_value(), c.yields);
    }

    // A good body does not count unless the status is 200, and with status 200 the body must still
    // be an object, not an array.
    EXPECT_FALSE (releaseFromAnswer (answer (404, goodAnswer)).has_value());
    EXPECT_FALSE (releaseFromAnswer (answer (0, goodAnswer)).has_value());
    EXPECT_FALSE (releaseFromAnswer (answer (200, "[1, 2]")).has_value());
}

TEST (UpdateRelease, IsNewerOnlyByTheVersionRule)
{
    struct Case
    {
        const char* version;
        bool newer;
    };

    const Case cases[] = {
        { "0.2.5", false }, { "0.2.5.0", false }, { "0.2.4", false }, { "0.2.5 beta", false },
        { "0.2.6", true },  { "0.2.10", true },   { "0.3", true },    { "1.0 beta", true },
        { "0.10", true },   { "0.2.5.1", true },  { "", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.version);
        EXPECT_EQ (isNewerThanRunning (releaseOf (c.version, false, {})), c.newer);
    }
}

TEST (UpdateKey, TurnsUpdatesOffUnlessTheKeyIsThirtyTwoBytes)
{
    // 32 bytes are ten groups of three and two left over, which makes eleven groups of four
    // characters, the last one padded.
    const juce::String thirtyTwoBytes = juce::Base64::toBase64 (juce::String::repeatedString ("k", 32).toRawUTF8(), 32);
    ASSERT_EQ (thirtyTwoBytes.length(), 44);

    auto key = decodeUpdateKey (thirtyTwoBytes);
    EXPECT_TRUE (key.enabled);
    EXPECT_EQ (key.bytes[0], 'k');
    // Blanks and line ends around the key are ignored.
    EXPECT_TRUE (decodeUpdateKey (" " + thirtyTwoBytes + "\n").enabled);

    // Keys of 31 and 33 bytes also encode to 44 characters, so the length of the text cannot tell
    // them from a good key; the decoded size has to be checked. The other cases lack the padding,
    // hold a character outside Base64 or are empty or plain words.
    const juce::String offCases[] = {
        {},
        thirtyTwoBytes.dropLastCharacters (1),
        juce::Base64::toBase64 ("0123456789012345678901234567890", 31),
        juce::Base64::toBase64 ("012345678901234567890123456789012", 33),
        thirtyTwoBytes.replaceSection (5, 1, "*"),
        "not a key at all",
    };

    for (auto& text : offCases)
    {
        SCOPED_TRACE (text);
        EXPECT_FALSE (decodeUpdateKey (text).enabled);
    }
}

TEST (UpdateKey, AKeyThatIsOffStopsTheScheduleAndEveryCheck)
{
    // The fourth value is the update key. "off" does not decode to 32 bytes, so neither the
    // schedule nor either kind of check may begin.
    test::ScopedSite site ({ {}, {}, {}, "off" });
    EXPECT_FALSE (updatesEnabled());
    EXPECT_FALSE (start());
    EXPECT_FALSE (check (true));
    EXPECT_FALSE (check (false));
}

TEST (UpdateTexts, OfferListsTheNotesBetweenTheVersionsAndWhatHappensNext)
{
    // The three escaped bytes are the UTF-8 form of the bullet. CharPointer_UTF8 is needed because
    // a juce::String made from a plain literal expects ASCII.
    EXPECT_EQ (texts::offerMessage (releaseOf ("0.3.0", false, { "Faster scans", "Signed updates" })),
               juce::String (juce::CharPointer_UTF8 ("Orvo Velm 0.3.0 is ready. You have 0.2.5.\n\n"
                                                     "\xe2\x80\xa2 Faster scans\n"
                                                     "\xe2\x80\xa2 Signed updates\n"
                                                     "\n"
                                                     "Orvo Velm closes, installs the update and opens again.")));

    // Without notes the line breaks around the list remain, so two empty lines stand between the
    // sentences.
    EXPECT_EQ (
        texts::offerMessage (releaseOf ("1.0 beta", false, {})),
        "Orvo Velm 1.0 beta is ready. You have 0.2.5.\n\n\nOrvo Velm closes, installs the update and opens again.");
}

TEST (UpdateTexts, ACriticalOfferHasOnlyTheInstallButton)
{
    auto normal = offerDialog (releaseOf ("0.3.0", false, {}));
    EXPECT_EQ (normal.title, "Update Orvo Velm");
    EXPECT_EQ (normal.buttons, juce::StringArray ({ "Install and restart", "Later" }));
    EXPECT_FALSE (normal.critical);

    // A critical release loses only the "Later" button. Title and message are made as for any
    // other.
    auto critical = offerDialog (releaseOf ("0.3.0", true, { "Security fix" }));
    EXPECT_EQ (critical.title, "Update Orvo Velm");
    EXPECT_EQ (critical.buttons, juce::StringArray ({ "Install and restart" }));
    EXPECT_TRUE (critical.critical);
    EXPECT_EQ (critical.message, texts::offerMessage (releaseOf ("0.3.0", true, { "Security fix" })));
}

TEST (UpdateTexts, SentencesNameTheSiteAndTheSystem)
{
    // The sentences show the host alone, in small letters, without scheme or port: here
    // shop.example.com.
    test::ScopedSite site ({ "https://Shop.Example.com:8443", {}, {}, {} });
    EXPECT_EQ (texts::upToDateMessage(), "You have version 0.2.5, the latest.");
    EXPECT_EQ (texts::checkFailedMessage(), "Orvo Velm could not reach shop.example.com. Try again later.");
    EXPECT_EQ (texts::noConnection(), "No connection to shop.example.com. Try again later.");
    EXPECT_EQ (texts::refusedToStart(),
               "Linux would not start the installer. Download the latest Orvo Velm from shop.example.com/orvo-velm/ "
               "instead.");
}

TEST (UpdateTexts, TheInstallerNameStaysInsideItsFolder)
{
    EXPECT_EQ (installerFileName ("0.3.0"), "Orvo-Velm-0.3.0-Linux.run");

    auto folder = juce::File ("/tmp/updates");

    // The version comes from the store's answer and becomes part of a file name. getChildFile
    // follows "../" and takes a leading slash as a full path, so a name that kept its separators
    // could end up outside the folder. The test only compares paths, so the folder need not exist.
    for (auto* version : { "../../../bin/x", "/etc/passwd", "1.0 beta" })
    {
        SCOPED_TRACE (version);
        auto name = installerFileName (version);
        EXPECT_TRUE (folder.getChildFile (name).getParentDirectory() == folder);
        EXPECT_TRUE (name.startsWith ("Orvo-Velm-") && name.endsWith ("-Linux.run"));
    }
}
} // namespace velm::updater
