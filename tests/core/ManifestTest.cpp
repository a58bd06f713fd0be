/*
 * Checks how catalogue JSON becomes a Manifest and how a product's launch date and price are
 * worded. Helpers wrap a fragment of JSON into a catalogue of one product, or into that product's
 * linux build, so a test can vary one member and look at one field. The tables run such fragments
 * through the same helper and put the fragment into the trace. The label tests mostly fill a
 * Product by hand and leave the parser out. The parser is expected to be lenient: a value of the
 * wrong type costs a default or its own element, and the rest of the catalogue is still read.
 */
#include "model/Manifest.h"

#include <gtest/gtest.h>

namespace velm
{
namespace
{
/** A catalogue holding one product whose members are `productMembers` plus a slug. */
Manifest catalogueWithProduct (const juce::String& productMembers)
{
    // No comma for empty members, since a trailing one would make the JSON invalid: an empty
    // string gives a product with the slug wave and nothing else.
    auto separator = productMembers.isEmpty() ? "" : ", ";
    return parseManifest (juce::JSON::parse (R"({"products": [{"slug": "wave")" + juce::String (separator)
                                             + productMembers + "}]})"));
}

/** The build of a product whose linux build has the given members. */
PlatformBuild buildWith (const juce::String& buildMembers)
{
    // The members are placed under the linux key, so these tests expect the parser to pick that
    // key for the platform they run on.
    auto manifest = catalogueWithProduct (R"("platforms": {"linux": {)" + buildMembers + "}}");
    EXPECT_EQ (manifest.products.size(), 1u);
    // EXPECT records the failure and goes on, which is why the build is taken with value_or and
    // not by dereferencing an empty optional.
    EXPECT_TRUE (manifest.products.front().build.has_value());
    return manifest.products.front().build.value_or (PlatformBuild {});
}

// Returns a copy, because the manifest ends with this function. A product the parser dropped comes
// back as a default Product, which has no slug.
Product productWith (const juce::String& members)
{
    auto manifest = catalogueWithProduct (members);
    return manifest.products.empty() ? Product {} : manifest.products.front();
}
} // namespace

TEST (ManifestTest, ReadsEveryFieldOfAFullCatalogue)
{
    // Two members are there to be passed over: an unknown list, and a windows build with the slug
    // wrong next to the linux one.
    auto manifest = parseManifest (juce::JSON::parse (R"({
        "generated_at": "1767225600", "team_id": "ORVONIC-LOCAL", "account_url": "https://s/account",
        "min_velm_version": "0.2.0", "unknown": [1, 2],
        "products": [{
            "slug": "wave", "name": "Wave", "summary": "A synth", "category": "Synths",
            "product_url": "https://s/wave", "image_url": "https://s/wave.png", "status": "preorder",
            "launch_date": "2026-03-07", "launch_text": "Spring", "price": "49", "regular_price": "59",
            "currency": "EUR", "buy_url": "https://s/buy/wave", "latest_version": "1.2.0",
            "requires_account": false,
            "release_notes": [{"version": "1.2.0", "date": "2026-01-02", "notes": ["Faster", "Smaller"]}],
            "platforms": {"windows": {"item_slug": "wrong"}, "linux": {
                "item_slug": "wave-linux", "ready": true, "version": "1.2.0", "installer_type": "run",
                "filename": "Wave-1.2.0.run", "size_bytes": 1048576, "sha256": "ABCDEF0123",
                "min_os": "Debian 12", "architectures": ["x86_64"], "formats": ["VST3", "CLAP"],
                "pkg_ids": ["com.orvonic.wave"], "uninstaller": "~/.local/share/wave/uninstall",
                "bundles": [{"format": "VST3", "bundle_id": "com.orvonic.wave.vst3", "path": "~/.vst3/Wave.vst3",
                             "version": "1.2.0", "pkg_id": "com.orvonic.wave"}],
                "signed": true, "team_id": "ORVONIC"}}
        }]
    })"));

    // generated_at is a string of digits in the document and still has to arrive as a number.
    EXPECT_EQ (manifest.generatedAt, 1767225600);
    EXPECT_EQ (manifest.teamId, "ORVONIC-LOCAL");
    EXPECT_EQ (manifest.accountUrl, "https://s/account");
    EXPECT_EQ (manifest.minClientVersion, "0.2.0");
    ASSERT_EQ (manifest.products.size(), 1u);

    const auto& product = manifest.products.front();
    EXPECT_EQ (product.name, "Wave");
    EXPECT_EQ (product.summary, "A synth");
    EXPECT_EQ (product.category, "Synths");
    EXPECT_EQ (product.productUrl, "https://s/wave");
    EXPECT_EQ (product.imageUrl, "https://s/wave.png");
    EXPECT_EQ (product.status, "preorder");
    EXPECT_EQ (product.launchDate, "2026-03-07");
    EXPECT_EQ (product.launchText, "Spring");
    EXPECT_EQ (product.price, "49");
    EXPECT_EQ (product.regularPrice, "59");
    EXPECT_EQ (product.currency, "EUR");
    EXPECT_EQ (product.buyUrl, "https://s/buy/wave");
    EXPECT_EQ (product.latestVersion, "1.2.0");
    EXPECT_FALSE (product.requiresAccount);
    ASSERT_EQ (product.releaseNotes.size(), 1u);
    EXPECT_EQ (product.releaseNotes[0].date, "2026-01-02");
    EXPECT_EQ (product.releaseNotes[0].notes, juce::StringArray ({ "Faster", "Smaller" }));

    ASSERT_TRUE (product.build.has_value());
    const auto& build = *product.build;
    EXPECT_EQ (build.itemSlug, "wave-linux") << "the build is the one under this platform's key";
    EXPECT_TRUE (build.ready);
    EXPECT_EQ (build.version, "1.2.0");
    EXPECT_EQ (build.installerType, "run");
    EXPECT_EQ (build.filename, "Wave-1.2.0.run");
    EXPECT_EQ (build.sizeBytes, 1048576);
    // The document gives the hash in capitals. It is stored in lower case, so callers need not
    // care how the catalogue wrote it.
    EXPECT_EQ (build.sha256, "abcdef0123");
    EXPECT_EQ (build.minOs, "Debian 12");
    EXPECT_EQ (build.architectures, juce::StringArray ({ "x86_64" }));
    EXPECT_EQ (build.formats, juce::StringArray ({ "VST3", "CLAP" }));
    EXPECT_EQ (build.pkgIds, juce::StringArray ({ "com.orvonic.wave" }));
    EXPECT_EQ (build.uninstaller, "~/.local/share/wave/uninstall");
    ASSERT_EQ (build.bundles.size(), 1u);
    EXPECT_EQ (build.bundles[0].format, "VST3");
    EXPECT_EQ (build.bundles[0].bundleId, "com.orvonic.wave.vst3");
    EXPECT_EQ (build.bundles[0].path, "~/.vst3/Wave.vst3");
    EXPECT_EQ (build.bundles[0].version, "1.2.0");
    EXPECT_EQ (build.bundles[0].pkgId, "com.orvonic.wave");
    EXPECT_TRUE (build.signedKnown);
    EXPECT_TRUE (build.isSigned);
    EXPECT_EQ (build.teamId, "ORVONIC");
}

TEST (ManifestTest, ProductsWithoutASlugAreDroppedAndOrderIsKept)
{
    // Nine elements leave three products. An object with a missing, empty or null slug is dropped,
    // and so are the text, the number and the list, which are not objects. The slug 12 is a number
    // and reads as its text. The result follows the document and is not sorted.
    auto manifest = parseManifest (juce::JSON::parse (
        R"({"products": [{"slug": "b"}, {"name": "no slug"}, {"slug": ""}, {"slug": null}, "c", 7, [],
                         {"slug": 12}, {"slug": "a"}]})"));

    juce::StringArray slugs;

    for (auto& product : manifest.products)
        slugs.add (product.slug);

    EXPECT_EQ (slugs, juce::StringArray ({ "b", "12", "a" }));
}

TEST (ManifestTest, RequiresAccountIsTrueUnlessFalseOrZero)
{
    // A member that is missing, null or of an odd type keeps the account requirement, so a
    // malformed catalogue does not waive it by accident. The integer 0 turns it off, but 0.0 does
    // not.
    const struct
    {
        const char* member;
        bool expected;
    } cases[] = {
        { "", true },
        { R"("requires_account": true)", true },
        { R"("requires_account": false)", false },
        { R"("requires_account": 1)", true },
        { R"("requires_account": 0)", false },
        { R"("requires_account": "no")", true },
        { R"("requires_account": 0.0)", true },
        { R"("requires_account": null)", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.member);
        EXPECT_EQ (productWith (c.member).requiresAccount, c.expected);
    }
}

TEST (ManifestTest, SizeAcceptsNumbersAndDigitStringsOnly)
{
    // 6442450944 is 6 GiB, more than 32 bits can hold, so the size must stay 64 bits wide all the
    // way. A fraction is cut off, which makes 2048.9 into 2048 and not 2049. The text 1 KB gives
    // 0, not the 1 it begins with.
    const struct
    {
        const char* member;
        juce::int64 expected;
    } cases[] = {
        { R"("size_bytes": 4096)", 4096 },
        { R"("size_bytes": 6442450944)", 6442450944 },
        { R"("size_bytes": "1024")", 1024 },
        { R"("size_bytes": "")", 0 },
        { R"("size_bytes": true)", 0 },
        { R"("size_bytes": "1 KB")", 0 },
        { R"("size_bytes": 2048.9)", 2048 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.member);
        EXPECT_EQ (buildWith (c.member).sizeBytes, c.expected);
    }
}

TEST (ManifestTest, SignedIsKnownWheneverTheMemberIsPresent)
{
    // Two flags keep a build whose signing is not stated apart from one stated as unsigned. null
    // counts as not stated. The text yes is present, so the answer is known, but it does not count
    // as signed, whereas the number 1 does.
    const struct
    {
        const char* member;
        bool known;
        bool isSigned;
    } cases[] = {
        { R"("item_slug": "x")", false, false },
        { R"("signed": null)", false, false },
        { R"("signed": false)", true, false },
        { R"("signed": true)", true, true },
        { R"("signed": 1)", true, true },
        { R"("signed": "yes")", true, false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.member);
        auto build = buildWith (c.member);
        EXPECT_EQ (build.signedKnown, c.known);
        EXPECT_EQ (build.isSigned, c.isSigned);
    }
}

TEST (ManifestTest, BuildExistsOnlyForAnObjectUnderThisPlatformsKey)
{
    // The key must be lower-case linux, sit in an object and hold an object. A text or a list in
    // either place gives no build. An empty object is enough for one, with its fields left at
    // their defaults.
    const struct
    {
        const char* member;
        bool hasBuild;
    } cases[] = {
        { "", false },
        { R"("platforms": {"windows": {"item_slug": "w"}, "macos": {"item_slug": "m"}})", false },
        { R"("platforms": {"linux": "wave.run"})", false },
        { R"("platforms": {"linux": [{"item_slug": "l"}]})", false },
        { R"("platforms": [{"linux": {"item_slug": "l"}}])", false },
        { R"("platforms": {"Linux": {"item_slug": "l"}})", false },
        { R"("platforms": {"linux": {}})", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.member);
        auto manifest = catalogueWithProduct (c.member);
        // An assertion and not an expectation, because front() below needs a product to be there.
        ASSERT_EQ (manifest.products.size(), 1u) << "a product without a build is kept";
        EXPECT_EQ (manifest.products.front().build.has_value(), c.hasBuild);
    }
}

TEST (ManifestTest, ReleaseNotesForTheMacAloneAreDropped)
{
    // A note goes when its version mentions the Mac without mentioning Linux, in whatever case:
    // 1.0.1 MACOS is dropped and 1.1.0 (LINUX, MAC) stays. A Windows note stays, and so does one
    // without a version, which shows up as an empty label. The raw string needs the json delimiter
    // because the text itself contains a closing bracket followed by a quote, which would end a
    // plain one.
    auto product = productWith (R"json("release_notes": [
        {"version": "1.4.0 Linux and macOS"}, {"version": "1.3.0 macOS only"}, {"version": "1.2.5 Mac"},
        {"version": "1.2.0"}, {"version": "1.1.0 (LINUX, MAC)"}, {"version": "1.0.1 MACOS"},
        {"version": "1.0.0 Windows"}, {"date": "no label"}])json");

    juce::StringArray kept;

    for (auto& note : product.releaseNotes)
        kept.add (note.version);

    EXPECT_EQ (kept, juce::StringArray ({ "1.4.0 Linux and macOS", "1.2.0", "1.1.0 (LINUX, MAC)", "1.0.0 Windows", "" }));
}

TEST (ManifestTest, FindIsAnExactCaseSensitiveFirstMatch)
{
    auto manifest = parseManifest (juce::JSON::parse (
        R"({"products": [{"slug": "wave", "name": "first"}, {"slug": "Wave"}, {"slug": "wave", "name": "second"}]})"));

    ASSERT_NE (manifest.find ("wave"), nullptr);
    EXPECT_EQ (manifest.find ("wave")->name, "first");
    // Comparing addresses shows that find returns a pointer into products and not to a copy, so
    // the result is good only while the manifest lives and its list is left unchanged.
    EXPECT_EQ (manifest.find ("Wave"), &manifest.products[1]);
    EXPECT_EQ (manifest.find ("wav"), nullptr);
    // An empty slug finds nothing, so a caller without a slug gets null and not the first product.
    EXPECT_EQ (manifest.find (""), nullptr);
}

TEST (ManifestTest, LaunchLabelNamesTheDayOnlyForATenCharacterDate)
{
    // The length is checked as well as the parts: 2026-3-7 has 8 characters and the timestamp 16,
    // so both fall back to the launch text. Ten characters are not enough on their own, as months
    // 13 and 00, year 0000 and plain letters show. A leading zero of the day is dropped, so 07
    // reads as 7.
    const struct
    {
        const char* date;
        const char* expected;
    } cases[] = {
        { "2026-03-07", "7 March 2026" },
        { "2026-12-25", "25 December 2026" },
        { "2027-01-31", "31 January 2027" },
        { "2026-3-7", "Spring" },
        { "2026-03-07T12:00", "Spring" },
        { "", "Spring" },
        { "2026-13-01", "Spring" },
        { "2026-00-10", "Spring" },
        { "0000-03-07", "Spring" },
        { "9999999999", "Spring" },
        { "abcdefghij", "Spring" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.date);
        Product product;
        product.launchDate = c.date;
        // Set in every case, so that a fallback shows as Spring and cannot be confused with an
        // empty label.
        product.launchText = "Spring";
        EXPECT_EQ (launchLabel (product), juce::String (c.expected));
    }
}

TEST (ManifestTest, PriceLabelDropsWholeDecimalsAndPrefixesTheCurrency)
{
    // A whole amount loses its decimals and any other gets two, so 49.00 gives 49 and 49.5 gives
    // 49.50. USD or no currency gives the dollar sign, and another code goes in front with a
    // space, lower-case usd included. An empty price gives an empty label, while text that is not
    // a number shows as zero. 1e400 is too large for a double and is shown as zero too. Thousands
    // are not separated.
    const struct
    {
        const char* price;
        const char* currency;
        const char* expected;
    } cases[] = {
        { "49", "USD", "$49" },
        { "49.5", "EUR", "EUR 49.50" },
        { "49.00", "", "$49" },
        { "", "EUR", "" },
        { "0", "", "$0" },
        { "19.99", "GBP", "GBP 19.99" },
        { "49", "usd", "usd 49" },
        { " 12.5 ", "", "$12.50" },
        { "1e400", "", "$0" },
        { "free", "", "$0" },
        { "1234567", "JPY", "JPY 1234567" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.price) + " " + c.currency);
        Product product;
        product.price = c.price;
        product.currency = c.currency;
        EXPECT_EQ (priceLabel (product), juce::String (c.expected));
    }

    // Price is kept as text, so a JSON number has to pass through the parser into a form that
    // priceLabel can read. The table above skips that step.
    EXPECT_EQ (priceLabel (productWith (R"("price": 49.5, "currency": "USD")")), "$49.50") << "a number member";
}
} // namespace velm
