/*
 * Turns the catalogue JSON into plain records and formats two of their fields for display.
 * parseManifest walks the products, parseProduct fills each one, and parseBuild is reached only
 * for the member named after this platform. Reading goes through the lenient readers, so a missing
 * or mistyped member becomes a default instead of an error. launchLabel and priceLabel work later
 * on the stored text, which is why dates and prices are kept as they were sent.
 */
#include "model/Manifest.h"

#include "model/ReadingRules.h"
#include "platform/PlatformNames.h"

#include <charconv>
#include <cmath>

namespace velm
{
namespace
{
BundleEntry parseBundle (const juce::var& value)
{
    // Values are matched to the fields of BundleEntry by position. All five are strings, so a
    // changed order would still compile and silently swap them.
    return { readString (value, "format"), readString (value, "bundle_id"), readString (value, "path"),
             readString (value, "version"), readString (value, "pkg_id") };
}

/** Notes labelled for this platform, or for no platform at all, are kept; notes for the
    Mac alone are not.
*/
bool isNoteForThisPlatform (const juce::String& label)
{
    // The platform key is tested first, so a label naming both this platform and the Mac is kept.
    // A bare "1.2.0" passes through the second test.
    return label.containsIgnoreCase (platform::names::platformKey)
           || ! (label.containsIgnoreCase ("macos") || label.containsIgnoreCase ("mac"));
}

std::vector<ReleaseNote> parseReleaseNotes (const juce::var& product)
{
    std::vector<ReleaseNote> notes;

    for (auto& element : readArray (product, "release_notes"))
    {
        auto version = readString (element, "version");

        if (isNoteForThisPlatform (version))
            notes.push_back ({ std::move (version), readString (element, "date"), readStrings (element, "notes") });
    }

    return notes;
}

PlatformBuild parseBuild (const juce::var& value)
{
    PlatformBuild build;
    build.itemSlug = readString (value, "item_slug");
    build.ready = readBool (value, "ready", false);
    build.version = readString (value, "version");
    build.installerType = readString (value, "installer_type");
    build.filename = readString (value, "filename");
    build.sizeBytes = readInt64 (value, "size_bytes", 0);
    // Lower case gives the digest one spelling, so it can be compared as text whichever case the
    // catalogue used.
    build.sha256 = readString (value, "sha256").toLowerCase();
    build.minOs = readString (value, "min_os");
    build.architectures = readStrings (value, "architectures");
    build.formats = readStrings (value, "formats");
    build.pkgIds = readStrings (value, "pkg_ids");
    build.uninstaller = readString (value, "uninstaller");

    for (auto& element : readArray (value, "bundles"))
        build.bundles.push_back (parseBundle (element));

    // Keeps "not stated" apart from "stated as unsigned". A mistyped "signed", such as the text
    // "yes", gives signedKnown true and isSigned false.
    build.signedKnown = ! isMissing (value, "signed");
    build.isSigned = readBool (value, "signed", false);
    build.teamId = readString (value, "team_id");
    return build;
}

Product parseProduct (const juce::var& value)
{
    Product product;
    product.slug = readString (value, "slug");
    product.name = readString (value, "name");
    product.summary = readString (value, "summary");
    product.category = readString (value, "category");
    product.productUrl = readString (value, "product_url");
    product.imageUrl = readString (value, "image_url");
    product.status = readString (value, "status");
    product.launchDate = readString (value, "launch_date");
    product.launchText = readString (value, "launch_text");
    product.price = readString (value, "price");
    product.regularPrice = readString (value, "regular_price");
    product.currency = readString (value, "currency");
    product.buyUrl = readString (value, "buy_url");
    product.latestVersion = readString (value, "latest_version");
    // Defaults to true, so a product that lacks the flag is treated as needing an account.
    product.requiresAccount = readBool (value, "requires_account", true);
    product.releaseNotes = parseReleaseNotes (value);

    // memberOf returns a reference into `value` or to a static void, never to a temporary, so the
    // nested call leaves no dangling reference. A missing "platforms" simply ends in the void
    // value, and the build stays unset.
    const auto& build = memberOf (memberOf (value, "platforms"), platform::names::platformKey);

    if (isJsonObject (build))
        product.build = parseBuild (build);

    return product;
}

// Cuts at each dash and keeps empty parts: "2026-03-" gives "2026", "03" and "". There is at least
// one part, even for an empty text.
juce::StringArray splitOnDashes (const juce::String& text)
{
    juce::StringArray parts;

    for (int start = 0;;)
    {
        const auto dash = text.indexOfChar (start, '-');

        if (dash < 0)
        {
            parts.add (text.substring (start));
            return parts;
        }

        parts.add (text.substring (start, dash));
        start = dash + 1;
    }
}

/** A decimal number as JUCE's getDoubleValue reads it, but exact, locale-free and without
    its overflow on long exponents; 0 when the text holds no finite number.
*/
double parsePrice (const juce::String& text)
{
    auto trimmed = text.trim();

    // std::from_chars does not accept a leading plus sign, so it is removed first.
    if (trimmed.startsWithChar ('+'))
        trimmed = trimmed.substring (1);

    const auto* begin = trimmed.toRawUTF8();
    double value = 0.0;
    // Parsing stops at the first character that does not fit, so "49.50 net" reads as 49.5.
    // `begin` points into `trimmed`, which must stay unchanged until the call is done.
    const auto [last, error] = std::from_chars (begin, begin + trimmed.getNumBytesAsUTF8(), value);
    juce::ignoreUnused (last);

    // std::from_chars accepts "inf" and "nan" without an error, hence the extra test for a finite
    // value.
    return error == std::errc() && std::isfinite (value) ? value : 0.0;
}
} // namespace

const Product* Manifest::find (const juce::String& slug) const
{
    for (auto& product : products)
        if (product.slug == slug)
            return &product;

    return nullptr;
}

Manifest parseManifest (const juce::var& value)
{
    Manifest manifest;
    manifest.generatedAt = readInt64 (value, "generated_at", 0);
    manifest.teamId = readString (value, "team_id");
    manifest.accountUrl = readString (value, "account_url");
    manifest.minClientVersion = readString (value, "min_velm_version");

    const auto& elements = memberOf (value, "products");

    if (auto* array = elements.getArray())
    {
        manifest.products.reserve ((size_t) array->size());

        for (auto& element : *array)
        {
            auto product = parseProduct (element);

            // A product without a slug could not be looked up, so it is dropped here. The reserved
            // size is therefore an upper bound.
            if (product.slug.isNotEmpty())
                manifest.products.push_back (std::move (product));
        }
    }

    return manifest;
}

juce::String launchLabel (const Product& product)
{
    if (product.launchDate.length() != 10)
        return product.launchText;

    const auto parts = splitOnDashes (product.launchDate);
    // Indexing a StringArray past its end gives an empty string, which reads as 0. "2026/03/07"
    // has a single part, so its month is 0 and the range check below falls back to the launch
    // text.
    const auto year = parts[0].getIntValue();
    const auto month = parts[1].getIntValue();
    const auto day = parts[2].getIntValue();

    // Outside these ranges the time conversion can overflow, and no real date is named.
    if (year < 1 || year > 9999 || month < 1 || month > 12 || day < 1 || day > 31)
        return product.launchText;

    // juce::Time counts months from 0, so "2026-03-07" passes 2 for March. Taking the day as a
    // number below drops the leading zero.
    const juce::Time noon (year, month - 1, day, 12, 0, 0, 0, true);
    return juce::String (noon.getDayOfMonth()) + noon.formatted (" %B %Y");
}

juce::String priceLabel (const Product& product)
{
    if (product.price.isEmpty())
        return {};

    // A non-empty price that cannot be parsed counts as 0 and is shown as "$0"; only an empty one
    // gives no label.
    const auto value = parsePrice (product.price);
    const auto whole = std::floor (value);

    juce::String number;

    // "49.50" differs from its floor 49 and prints as "49.50", while "49.00" prints as "49". The
    // bound of 9.0e18 keeps the cast inside the int64 range; larger amounts are printed straight
    // from the double.
    if (! juce::approximatelyEqual (value, whole))
        number = juce::String (value, 2);
    else if (std::abs (whole) < 9.0e18)
        number = juce::String ((juce::int64) whole);
    else
        number = juce::String (whole, 0);

    const auto prefix = product.currency.isNotEmpty() && product.currency != "USD" ? product.currency + " " : juce::String ("$");
    return prefix + number;
}
} // namespace velm
