/*
 * Feeds unusable JSON through parseJsonText into the manifest, library and account parsers and
 * checks that they return records holding defaults instead of failing. One test replaces the whole
 * document with something that is not an object; the other keeps the outer structure and spoils
 * single members. Together they show that a bad member costs only itself, not the record around
 * it.
 */
#include "net/JsonText.h"
#include "model/Library.h"
#include "model/Manifest.h"
#include "model/UserAccount.h"

#include <gtest/gtest.h>

namespace velm
{
namespace
{
// Uses EXPECT throughout, so one run reports every field that differs, under the caller's trace of
// the document.
void expectNoAccount (const UserAccount& account)
{
    EXPECT_EQ (account.displayName, "");
    EXPECT_EQ (account.email, "");
    EXPECT_EQ (account.accountUrl, "");
    EXPECT_EQ (account.avatarUrl, "");
    EXPECT_FALSE (account.admin);
    EXPECT_FALSE (account.subscription.active);
    EXPECT_EQ (account.subscription.until, 0);
}

// The last two bury plausible records inside arrays, so a parser that searched nested levels would
// be caught. -1e999 lies beyond the range of a double.
const char* const documentsThatAreNotObjects[] = {
    "null", "\"text\"", "42", "-1e999", "true", "[]", "[{\"slug\": \"wave\", \"items\": [{}]}]",
    "[[[[[[[[[[[[[[[[[[[[[[[[[[[[[[{\"products\": [{\"slug\": \"deep\"}]}]]]]]]]]]]]]]]]]]]]]]]]]]]]]]]",
};
} // namespace

TEST (RecordsFromBadInputTest, AnythingButAnObjectReadsAsEmptyRecords)
{
    for (auto* document : documentsThatAreNotObjects)
    {
        SCOPED_TRACE (document);
        auto value = parseJsonText (document);

        auto manifest = parseManifest (value);
        EXPECT_TRUE (manifest.products.empty());
        EXPECT_EQ (manifest.teamId, "");
        EXPECT_EQ (manifest.generatedAt, 0);

        EXPECT_TRUE (parseLibrary (value).items.empty());
        expectNoAccount (parseAccount (value));
    }
}

// Every member holds a value of a type it does not take: each falls back on its own.
TEST (RecordsFromBadInputTest, MistypedMembersTakeTheirDefaults)
{
    // An object fits none of the members it is given to, which take a number, text, a boolean or a
    // list. The array and boolean inside it must not be picked up either.
    const juce::String wrong = R"({"nested": [1, {"deep": [true]}]})";
    auto manifest = parseManifest (parseJsonText (R"({"generated_at": )" + wrong + R"(, "team_id": )" + wrong
                                                  + R"(, "products": [{"slug": "wave", "name": )" + wrong
                                                  + R"(, "requires_account": )" + wrong + R"(, "release_notes": )" + wrong
                                                  + R"(, "platforms": {"linux": {"size_bytes": )" + wrong
                                                  + R"(, "ready": )" + wrong + R"(, "formats": )" + wrong
                                                  + R"(, "bundles": )" + wrong + R"(, "signed": )" + wrong + "}}}]}"));

    EXPECT_EQ (manifest.generatedAt, 0);
    EXPECT_EQ (manifest.teamId, "");
    // ASSERT, because front() on an empty vector is undefined; the same holds for the optional
    // build and the library item below.
    ASSERT_EQ (manifest.products.size(), 1u);

    const auto& product = manifest.products.front();
    EXPECT_EQ (product.name, "");
    // This flag defaults to true, unlike ready and canDownload, so an unreadable value leaves the
    // account requirement in place.
    EXPECT_TRUE (product.requiresAccount);
    EXPECT_TRUE (product.releaseNotes.empty());
    ASSERT_TRUE (product.build.has_value());
    EXPECT_EQ (product.build->sizeBytes, 0);
    EXPECT_FALSE (product.build->ready);
    EXPECT_TRUE (product.build->formats.isEmpty());
    EXPECT_TRUE (product.build->bundles.empty());
    // Two facts are kept apart: signedKnown records that the member was present, and isSigned its
    // value, so an unreadable member gives known but not signed.
    EXPECT_TRUE (product.build->signedKnown) << "present, even though not a boolean";
    EXPECT_FALSE (product.build->isSigned);

    // The item stays in the list even though its slug could not be read, so code using library
    // items can meet an empty slug.
    auto library = parseLibrary (parseJsonText (R"({"items": [{"slug": )" + wrong + R"(, "can_download": )" + wrong + "}]}"));
    ASSERT_EQ (library.items.size(), 1u);
    EXPECT_EQ (library.items[0].slug, "");
    EXPECT_FALSE (library.items[0].canDownload);

    auto account = parseAccount (parseJsonText (R"({"display_name": )" + wrong + R"(, "vantry": {"until": )" + wrong
                                                + R"(, "plan": )" + wrong + "}}"));
    EXPECT_EQ (account.displayName, "");
    EXPECT_EQ (account.subscription.until, 0);
    EXPECT_EQ (account.subscription.plan, "");
}
} // namespace velm
