#pragma once

#include "model/Marketing.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

namespace velm
{
/** One file or bundle that a product's installer puts in place. */
struct BundleEntry
{
    /** A plug-in format name, or "Uninstaller". */
    juce::String format;
    juce::String bundleId;
    /** Where the file or bundle lands. */
    juce::String path;
    juce::String version;
    juce::String pkgId;
};

/** One entry of a product's release history. */
struct ReleaseNote
{
    /** The label of the release, e.g. "1.2.0" or "1.2.0 (macOS)". */
    juce::String version;
    /** As the site sent it. */
    juce::String date;
    /** One line per entry. */
    juce::StringArray notes;
};

/** The installer of a product for this platform. */
struct PlatformBuild
{
    /** Sent when asking the site for a download. */
    juce::String itemSlug;
    /** False while a new build is being published: nothing can be installed then. */
    bool ready = false;
    juce::String version;
    /** Decides whether the signature step runs. */
    juce::String installerType;
    juce::String filename;
    /** The installer's exact size. */
    juce::int64 sizeBytes = 0;
    /** SHA-256 of the installer as lower-case hex. */
    juce::String sha256;
    juce::String minOs;
    juce::StringArray architectures;
    /** Plug-in formats the installer provides. */
    juce::StringArray formats;
    /** Identifiers of the installer's uninstall entries. */
    juce::StringArray pkgIds;
    /** Where the product's uninstaller lands. */
    juce::String uninstaller;
    std::vector<BundleEntry> bundles;
    /** True when the catalogue says anything at all about signing ("signed" present). */
    bool signedKnown = false;
    /** The publisher's statement that the installer is signed ("signed"). */
    bool isSigned = false;
    /** The signer's team identifier. */
    juce::String teamId;
};

/** One product of the catalogue. */
struct Product
{
    /** Unique in a catalogue; matched case-sensitively everywhere. */
    juce::String slug;
    juce::String name;
    juce::String summary;
    juce::String category;
    juce::String productUrl;
    juce::String imageUrl;
    /** "coming_soon", "preorder", "beta", or anything else for a released product. */
    juce::String status;
    /** "YYYY-MM-DD" when the launch day is known. */
    juce::String launchDate;
    /** Free text for the launch when no exact day is given. */
    juce::String launchText;
    /** A decimal number as text; "0" marks a free product. */
    juce::String price;
    juce::String regularPrice;
    /** ISO currency code. */
    juce::String currency;
    juce::String buyUrl;
    juce::String latestVersion;
    /** False for a product that installs without signing in. */
    bool requiresAccount = true;
    /** Notes for this platform or for no particular platform, in document order. */
    std::vector<ReleaseNote> releaseNotes;
    /** Present only when the catalogue has an installer for this platform. */
    std::optional<PlatformBuild> build;
};

/** The store's catalogue: every product with its installer for this platform. */
struct Manifest
{
    /** The site's generation stamp; kept, not interpreted. */
    juce::int64 generatedAt = 0;
    /** The publisher that produced the catalogue. */
    juce::String teamId;
    juce::String accountUrl;
    /** Kept; the version check that matters uses the ping answer. */
    juce::String minClientVersion;
    /** Every product with a non-empty slug, in document order. */
    std::vector<Product> products;
    Marketing marketing;

    /** The first product whose slug equals `slug` exactly, or nullptr. Valid until the
        record is changed.
    */
    const Product* find (const juce::String& slug) const;
};

/** Reads a catalogue answer; never fails. Anything that is not a JSON object reads as an
    empty catalogue, and mistyped members take their defaults.
*/
Manifest parseManifest (const juce::var& value);

/** The launch day as "7 March 2026" (local noon of that day) when `launchDate` has exactly
    10 characters and names a day of the years 1 to 9999; otherwise `launchText` unchanged.
*/
juce::String launchLabel (const Product& product);

/** "$49", "$49.50" or "EUR 49.50": whole amounts without decimals, others with two; the
    currency code as prefix unless it is empty or "USD". "" when there is no price.
*/
juce::String priceLabel (const Product& product);
} // namespace velm
