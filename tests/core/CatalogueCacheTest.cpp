/*
 * Checks what CatalogueCache::accept decides about a parsed JSON answer and what it leaves on disk
 * for CatalogueCache::load. The fixture fixes the publisher id that an answer's team_id is
 * compared with and keeps the cache file in a temporary home. Tests pass in a manifest with the
 * slug "previous" and, where the answer should win, one with the slug "fresh", so the slug that
 * comes back shows which of the two was kept. Where the old cache must survive, a test first calls
 * cachePrevious() and compares the file text before and after.
 */
#include "site/SiteConstants.h"
#include "model/CatalogueCache.h"
#include "storage/AppPaths.h"
#include "support/FileSizeLimit.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace velm
{
namespace
{
// The refused ids below are variations of this text, so a change here has to be carried over to
// those literals.
constexpr const char* publisher = "AB12CD34EF";

// teamIdMember is a whole JSON member, name and value, so a test can give a null, an array or,
// with an empty string, no team_id at all.
juce::var catalogueFrom (const juce::String& teamIdMember, const juce::String& products = R"([{"slug": "fresh"}])")
{
    // A missing member must take its comma with it. Text starting with "{, " would not parse, and
    // the answer would be ignored as no object instead of being refused for its publisher.
    auto separator = teamIdMember.isEmpty() ? "" : ", ";
    return juce::JSON::parse ("{" + teamIdMember + separator + R"("generated_at": 2, "products": )" + products + "}");
}

juce::var acceptable (const juce::String& products = R"([{"slug": "fresh"}])")
{
    return catalogueFrom (R"("team_id": ")" + juce::String (publisher) + "\"", products);
}

class CatalogueCacheTest : public ::testing::Test
{
protected:
    // Only the third value is filled in, so that accept compares with `publisher` whatever id the
    // build carries. TearDown has to undo this, because the override would otherwise reach later
    // tests in the same process.
    void SetUp() override { site::overrideForTesting ({ {}, {}, publisher, {} }); }
    void TearDown() override { site::restoreBuildValues(); }

    /** A published catalogue with one product, as a previous refresh left it. */
    static Manifest previousCatalogue()
    {
        Manifest manifest;
        manifest.teamId = publisher;
        manifest.products.push_back ({});
        manifest.products.back().slug = "previous";
        return manifest;
    }

    /** Accepts a first catalogue so that the cache file holds it. */
    juce::String cachePrevious()
    {
        // The slug is the one previousCatalogue() uses, so the manifest in memory and the file on
        // disk start out in agreement.
        auto decision = CatalogueCache::accept ({}, acceptable (R"([{"slug": "previous"}])"));
        // EXPECT and not ASSERT, because gtest's fatal assertions need a function that returns
        // void.
        EXPECT_EQ (decision.outcome, CatalogueDecision::Outcome::accepted);
        return cacheFile.loadFileAsString();
    }

    // Must stay declared before cacheFile: members are initialised in this order, and the cache
    // path has to be taken with the temporary home already in place.
    test::TempHome home;
    juce::File cacheFile = AppPaths::manifestFile();
};
} // namespace

TEST_F (CatalogueCacheTest, AcceptedCatalogueIsPublishedAndCachedAsOneLineOfJson)
{
    auto answer = acceptable();
    ASSERT_FALSE (home.dataFolder().exists());

    auto decision = CatalogueCache::accept (previousCatalogue(), answer);

    EXPECT_EQ (decision.outcome, CatalogueDecision::Outcome::accepted);
    EXPECT_EQ (decision.notice, "");
    ASSERT_EQ (decision.manifest.products.size(), 1u);
    EXPECT_EQ (decision.manifest.products[0].slug, "fresh");
    EXPECT_EQ (decision.manifest.generatedAt, 2);

    ASSERT_TRUE (cacheFile.existsAsFile()) << "the data folder is created on the way";
    auto text = cacheFile.loadFileAsString();
    // The expected text is built from the answer, not from the manifest. The arguments ask for a
    // single line and at most 15 decimal places.
    EXPECT_EQ (text, juce::JSON::toString (answer, true, 15));
    EXPECT_FALSE (text.containsAnyOf ("\r\n"));
    // Folders are counted as well as files, so one child means the cache file and nothing beside
    // it.
    EXPECT_EQ (home.dataFolder().getNumberOfChildFiles (juce::File::findFilesAndDirectories), 1)
        << "no temporary file is left behind";
}

TEST_F (CatalogueCacheTest, CatalogueOfAnotherPublisherIsRefusedAndChangesNothing)
{
    // The id has to match exactly: lower case, a trailing space and the first nine characters
    // alone all fail. The array holds the right id, so a loose conversion to text must not let it
    // through. The last, empty entry leaves the member out.
    const juce::String teamIds[] = {
        R"("team_id": "ab12cd34ef")",  R"("team_id": "AB12CD34EF ")", R"("team_id": "AB12CD34E")",
        R"("team_id": "OTHER00000")",  R"("team_id": "")",            R"("team_id": null)",
        R"("team_id": ["AB12CD34EF"])", "",
    };

    auto cachedText = cachePrevious();

    for (auto& teamId : teamIds)
    {
        SCOPED_TRACE (teamId.toStdString());
        auto decision = CatalogueCache::accept (previousCatalogue(), catalogueFrom (teamId));

        EXPECT_EQ (decision.outcome, CatalogueDecision::Outcome::refused);
        EXPECT_EQ (decision.notice, "The catalog did not come from Orvonic, so installs are turned off.");
        ASSERT_EQ (decision.manifest.products.size(), 1u);
        EXPECT_EQ (decision.manifest.products[0].slug, "previous");
        // Nothing resets the file between rounds, so each case also runs on what the refusals
        // before it left behind.
        EXPECT_EQ (cacheFile.loadFileAsString(), cachedText);
        EXPECT_EQ (CatalogueCache::load().products[0].slug, "previous");
    }
}

TEST_F (CatalogueCacheTest, RefusalWithoutACacheWritesNoFile)
{
    // There is no cachePrevious() here, so a refusal that saved the manifest it keeps in memory
    // would show up as a new file.
    auto decision = CatalogueCache::accept (previousCatalogue(), catalogueFrom (R"("team_id": "OTHER00000")"));
    EXPECT_EQ (decision.outcome, CatalogueDecision::Outcome::refused);
    EXPECT_FALSE (cacheFile.exists());
}

TEST_F (CatalogueCacheTest, AcceptedEmptyProductListReplacesAndIsCached)
{
    cachePrevious();

    // An empty list is a valid catalogue and not a failed answer, so it has to replace the cached
    // product.
    auto decision = CatalogueCache::accept (previousCatalogue(), acceptable ("[]"));

    EXPECT_EQ (decision.outcome, CatalogueDecision::Outcome::accepted);
    EXPECT_TRUE (decision.manifest.products.empty());

    auto reloaded = CatalogueCache::load();
    EXPECT_TRUE (reloaded.products.empty());
    // Tells the accepted empty catalogue from a blank manifest, which would have no products
    // either.
    EXPECT_EQ (reloaded.teamId, publisher);
}

TEST_F (CatalogueCacheTest, AnswersThatAreNotObjectsAreIgnored)
{
    auto cachedText = cachePrevious();
    // A good object wrapped in an array, a plain string, no value, as JSON::parse gives for text
    // it can't parse, and a number. None of them counts as a refusal, so none may bring a notice.
    const juce::var answers[] = { juce::JSON::parse (R"([{"team_id": "AB12CD34EF", "products": []}])"),
                                  juce::var ("AB12CD34EF"), juce::var(), juce::var (200) };

    for (auto& answer : answers)
    {
        SCOPED_TRACE (juce::JSON::toString (answer, true).toStdString());
        auto decision = CatalogueCache::accept (previousCatalogue(), answer);

        EXPECT_EQ (decision.outcome, CatalogueDecision::Outcome::ignored);
        EXPECT_EQ (decision.notice, "");
        ASSERT_EQ (decision.manifest.products.size(), 1u);
        EXPECT_EQ (decision.manifest.products[0].slug, "previous");
        EXPECT_EQ (cacheFile.loadFileAsString(), cachedText);
    }
}

TEST_F (CatalogueCacheTest, HandEditedCacheIsReadAtStartWithoutAPublisherCheck)
{
    ASSERT_TRUE (home.dataFolder().createDirectory());
    // The indentation and line endings differ from the one-line form that accept writes, and
    // accept would refuse this team_id; load has to take both.
    ASSERT_TRUE (cacheFile.replaceWithText (
        "{\r\n  \"team_id\": \"SOMEONE-ELSE\",\r\n  \"products\": [{\"slug\": \"edited\"}, {\"slug\": \"more\"}]\r\n}\r\n"));

    auto manifest = CatalogueCache::load();

    EXPECT_EQ (manifest.teamId, "SOMEONE-ELSE");
    ASSERT_EQ (manifest.products.size(), 2u);
    EXPECT_EQ (manifest.products[0].slug, "edited");
}

TEST_F (CatalogueCacheTest, UnreadableCacheGivesAnEmptyCatalogue)
{
    ASSERT_TRUE (home.dataFolder().createDirectory());
    EXPECT_TRUE (CatalogueCache::load().products.empty()) << "missing";

    auto full = juce::JSON::toString (acceptable(), true, 15);
    // The last three characters are }]}, so the text breaks off right after "fresh" with all its
    // values still present. Even so, nothing of it may be used.
    ASSERT_TRUE (cacheFile.replaceWithText (full.dropLastCharacters (3)));
    EXPECT_TRUE (CatalogueCache::load().products.empty()) << "truncated";

    const unsigned char binary[] = { 0x00, 0xff, 0x7b, 0x22, 0x80, 0x01 };
    ASSERT_TRUE (cacheFile.replaceWithData (binary, sizeof (binary)));
    EXPECT_TRUE (CatalogueCache::load().products.empty()) << "binary";

    // The file has to go first, since a folder can't be created under a name that a file holds.
    ASSERT_TRUE (cacheFile.deleteFile());
    ASSERT_TRUE (cacheFile.createDirectory());
    EXPECT_TRUE (CatalogueCache::load().products.empty()) << "a folder";
}

// The cache is replaced only by a complete new file: when the new one cannot be written,
// the accepted catalogue is still published and the old file stays whole.
TEST_F (CatalogueCacheTest, FailedWriteLeavesThePreviousFileWhole)
{
    auto cachedText = cachePrevious();
    // Set only after cachePrevious(), whose own write has to succeed, and in force until the test
    // ends.
    test::ScopedFileSizeLimit full (16);

    auto decision = CatalogueCache::accept (previousCatalogue(), acceptable());

    // The outcome tells of the decision and not of the write: the manifest moves on to "fresh"
    // while the file stays at "previous".
    EXPECT_EQ (decision.outcome, CatalogueDecision::Outcome::accepted);
    EXPECT_EQ (decision.manifest.products[0].slug, "fresh");
    EXPECT_EQ (cacheFile.loadFileAsString(), cachedText);
    EXPECT_EQ (CatalogueCache::load().products[0].slug, "previous");
}
} // namespace velm
