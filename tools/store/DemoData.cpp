/*
 * Turns two constant product tables into the catalogue's JSON records and into flat DemoBuild
 * rows. Catalogue answers go through productRecord() and, for Linux, build(); builds() uses the
 * same version, file name and path helpers, so both describe a product alike. The state that can
 * change is the map of published versions, guarded by a mutex, and the atomic count of extra
 * products, so a change shows in later answers without a rebuild. An empty version means "no
 * build", and that one test decides whether a product gets a platform entry, release notes and a
 * DemoBuild row.
 */
#include "tools/store/DemoData.h"

#include "platform/Sha256.h"
#include "tools/store/DemoMarketing.h"
#include "tools/store/JsonBuild.h"

#include <velm/BuildSettings.h>

#include <atomic>
#include <map>
#include <mutex>

namespace velm::store::demo
{
namespace
{
// The pointers own nothing, so the text behind them must live as long as the Product: literals in
// the tables, local strings for the extra products. Prices are text, which keeps a free product
// ("0") apart from one with no price yet ("").
struct Product
{
    const char* slug;
    const char* name;
    const char* summary;
    const char* category;
    const char* status;
    int launchInDays; ///< 0: no launch day known
    const char* launchText;
    const char* price;
    const char* regularPrice;
    bool requiresAccount;
    const char* version; ///< empty: no build yet
};

// One product for each state a user meets: owned (verb), free to the public (drift), free
// with an account (tape), paid (comp), subscribed (keys), pre-order (mod), coming soon
// (grain) and beta (lab). Owned and subscribed are the demo account's, in its library.
const Product products[] = {
    { "velm-verb", "Velm Verb", "Algorithmic reverb with a long, smooth tail.", "mixing", "released", 0, "", "49",
      "49", true, "1.4.2" },
    { "velm-drift", "Velm Drift", "Chorus and ensemble, free for everyone.", "production", "released", 0, "", "0", "0",
      false, "1.0.3" },
    { "velm-tape", "Velm Tape", "Tape saturation, free with an account.", "mixing", "released", 0, "", "0", "0",
      true, "2.1.0" },
    { "velm-comp", "Velm Comp", "Bus compressor with a sidechain filter.", "mastering", "released", 0, "", "79", "99",
      true, "3.0.1" },
    { "velm-keys", "Velm Keys", "Electric piano, part of the Vantry subscription.", "production", "released", 0, "",
      "129", "129", true, "1.2.0" },
    { "velm-mod", "Velm Mod", "Granular delay with a modulation matrix.", "production", "preorder", 120, "", "59",
      "69", true, "" },
    { "velm-grain", "Velm Grain", "Spectral freezer.", "Experimental", "coming_soon", 0, "later this year", "", "",
      true, "" },
    { "velm-lab", "Velm Lab", "Filter bank under test.", "utility", "beta", 0, "", "0", "0", true, "0.9.0" },
};

// Builds for testers only: "/betas" offers them to the demo account, the public catalogue never
// lists them.
const Product testerProducts[] = {
    { "velm-prism", "Velm Prism", "Spectral shaper, early build.", "mastering", "beta", 0, "", "0", "0", true,
      "0.4.1" },
};

// Guards publishedVersions alone; extraProducts is atomic and needs no lock. The mutex is not
// recursive, so code that holds it must not call versionOf() or publishVersion().
std::mutex publishedLock;
std::map<std::string, std::string> publishedVersions;
std::atomic<int> extraProducts { 0 };

// The published version wins over the table's. The text is copied while the lock is held, so the
// result stays valid if another thread publishes next. Publishing "1.0.0" for velm-mod, whose
// table version is empty, therefore gives it a build, notes and a DemoBuild row.
juce::String versionOf (const Product& product)
{
    std::lock_guard<std::mutex> guard (publishedLock);
    auto found = publishedVersions.find (product.slug);
    return found != publishedVersions.end() ? juce::String (found->second) : juce::String (product.version);
}

juce::var strings (std::initializer_list<juce::String> texts)
{
    juce::Array<juce::var> list;

    for (auto& text : texts)
        list.add (text);

    return list;
}

// Spaces go and the current version goes in: "Velm Verb" at 1.4.2 gives
// "VelmVerb-1.4.2-Linux.run". Publishing a version thus also changes which installer file is
// looked up.
juce::String fileNameOf (const Product& product)
{
    return juce::String (product.name).removeCharacters (" ") + "-" + versionOf (product) + "-Linux.run";
}

// Unlike the installer's file name, the paths keep the product name's space, and the "~" stays
// unexpanded for whoever uses the path.
juce::String bundlePathOf (const Product& product) { return "~/.vst3/" + juce::String (product.name) + ".vst3"; }
juce::String uninstallerOf (const Product& product) { return "~/.local/share/Orvonic/" + juce::String (product.name) + "/uninstall"; }
juce::String pkgIdOf (const Product& product) { return "com.orvonic." + juce::String (product.slug); }

// Describes the Linux build from the table and from the installer on disk. If that file is missing
// or cannot be read, the record is still returned, with size 0 and an empty digest.
juce::var build (const Product& product, const juce::File& installers)
{
    auto filename = fileNameOf (product);
    auto file = installers.getChildFile (filename);
    juce::int64 size = 0;
    juce::String digest;
    juce::MemoryBlock bytes;

    // The file is read once and both values come from the same bytes, so size and digest cannot
    // describe different contents.
    if (file.existsAsFile() && file.loadFileAsData (bytes))
    {
        size = (juce::int64) bytes.getSize();
        digest = platform::Sha256::toHex (platform::Sha256::of (bytes));
    }

    const juce::String slug (product.slug), version (versionOf (product));
    auto bundlePath = bundlePathOf (product);
    auto uninstaller = uninstallerOf (product);
    auto pkgId = pkgIdOf (product);

    juce::Array<juce::var> bundles;
    // The bundle and the uninstaller share one package id, such as "com.orvonic.velm-verb"; the
    // bundle id adds ".vst3" to it.
    bundles.add (jsonObject ({ { "format", "VST3" },
                           { "bundle_id", pkgId + ".vst3" },
                           { "path", bundlePath },
                           { "version", version },
                           { "pkg_id", pkgId } }));
    bundles.add (jsonObject ({ { "format", "Uninstaller" }, { "path", uninstaller }, { "pkg_id", pkgId } }));

    return jsonObject ({ { "item_slug", slug + "-linux" },
                     { "ready", true },
                     { "version", version },
                     { "installer_type", "run" },
                     { "filename", filename },
                     { "size_bytes", size },
                     { "sha256", digest },
                     { "min_os", "Debian 12" },
                     { "architectures", strings ({ "x86_64" }) },
                     { "formats", strings ({ "VST3" }) },
                     { "pkg_ids", strings ({ pkgId }) },
                     { "uninstaller", uninstaller },
                     { "bundles", bundles },
                     { "team_id", juce::String (build::publisherId) } });
}

juce::var releaseNotes (const Product& product)
{
    juce::Array<juce::var> notes;
    auto version = versionOf (product);

    // Without a version there is no release to describe, so the field is an empty list rather than
    // absent.
    if (version.isEmpty())
        return notes;

    notes.add (jsonObject ({ { "version", version },
                         { "date", "2025-11-03" },
                         { "notes", strings ({ "Lower CPU use at high sample rates.", "Sharper meters." }) } }));
    // A second entry for the same release: its version reads "1.4.2 (macOS)", so an exact
    // comparison with "latest_version" matches the first entry alone.
    notes.add (jsonObject ({ { "version", version + " (macOS)" },
                         { "date", "2025-11-03" },
                         { "notes", strings ({ "Fixes a crash in Logic on Apple silicon." }) } }));
    return notes;
}

// Counted from today in local time, so the launch stays equally far off whenever the store is
// asked: 120 days from noon on 1 January of a common year is 1 May.
juce::String launchDate (const Product& product)
{
    if (product.launchInDays == 0)
        return {};

    return (juce::Time::getCurrentTime() + juce::RelativeTime::days (product.launchInDays)).formatted ("%Y-%m-%d");
}

juce::var productRecord (const Product& product, const juce::String& origin, const std::string& platform,
                         const juce::File& installers)
{
    const juce::String slug (product.slug);
    // Has to be an object even when it stays empty, because getDynamicObject() is dereferenced
    // below.
    auto platforms = jsonObject ({});

    // The platform is compared exactly, so "Linux" or an empty value gets no build.
    // "latest_version" is filled in regardless of the platform.
    if (versionOf (product).isNotEmpty() && platform == "linux")
        platforms.getDynamicObject()->setProperty ("linux", build (product, installers));

    return jsonObject ({ { "slug", slug },
                     { "name", product.name },
                     { "summary", product.summary },
                     { "category", product.category },
                     { "product_url", origin + "/product/" + slug + "/" },
                     { "image_url", origin + "/wp-content/uploads/velm/" + slug + ".png" },
                     { "status", product.status },
                     { "launch_date", launchDate (product) },
                     { "launch_text", product.launchText },
                     { "price", product.price },
                     { "regular_price", product.regularPrice },
                     { "currency", "USD" },
                     { "buy_url", origin + "/checkout/?add-to-cart=" + slug },
                     { "latest_version", versionOf (product) },
                     { "requires_account", product.requiresAccount },
                     { "release_notes", releaseNotes (product) },
                     { "platforms", platforms } });
}
} // namespace

// Returns the bare array, without the catalogue's envelope, so that betas() can append it to its
// own list.
juce::var testerOnlyProducts (const std::string& origin, const std::string& platform, const juce::File& installers)
{
    juce::Array<juce::var> list;

    for (auto& product : testerProducts)
        list.add (productRecord (product, juce::String (origin), platform, installers));

    return list;
}

juce::var catalogue (const std::string& origin, const std::string& platform, bool includeComingSoon,
                     const juce::File& installers)
{
    const juce::String site (origin);
    juce::Array<juce::var> list;

    for (auto& product : products)
        if (includeComingSoon || juce::String (product.status) != "coming_soon")
            list.add (productRecord (product, site, platform, installers));

    // The count is read again on each pass, so a change made meanwhile can lengthen or shorten
    // this answer.
    for (int i = 1; i <= extraProducts.load(); ++i)
    {
        // Both strings need names of their own: the Product below keeps raw pointers into them,
        // which would dangle if they were temporaries.
        auto slug = extraProductSlug (i);
        auto name = "Velm Extra " + juce::String (i);
        const Product extra { slug.toRawUTF8(), name.toRawUTF8(), "One more plug-in of a large catalogue.", "mixing",
                              "released", 0, "", "39", "39", true, "" };
        list.add (productRecord (extra, site, platform, installers));
    }

    return jsonObject ({ { "generated_at", juce::Time::currentTimeMillis() / 1000 },
                     { "team_id", juce::String (build::publisherId) },
                     { "account_url", site + "/my-account/" },
                     { "min_velm_version", "0.2.0" },
                     { "products", list },
                     { "marketing", marketing (origin, false) } });
}

// Walks the two tables but not the extra products, which never appear here even if a version is
// published for one.
std::vector<DemoBuild> builds()
{
    std::vector<DemoBuild> result;

    auto add = [&result] (const Product& product)
    {
        auto version = versionOf (product);

        if (version.isEmpty())
            return;

        // The values are matched to DemoBuild's members by position, so a reordering there must be
        // repeated here; two swapped strings or flags would still compile. The last flag is false
        // for velm-comp alone, the paid product the demo user does not own.
        result.push_back ({ product.slug, (juce::String (product.slug) + "-linux").toStdString(), product.name,
                            version.toStdString(), fileNameOf (product).toStdString(), pkgIdOf (product).toStdString(),
                            bundlePathOf (product).toStdString(), uninstallerOf (product).toStdString(),
                            product.requiresAccount, juce::String (product.slug) != "velm-comp" });
    };

    for (auto& product : products)
        add (product);

    for (auto& product : testerProducts)
        add (product);

    return result;
}

juce::String extraProductSlug (int number)
{
    return "velm-extra-" + juce::String (number);
}

// A negative count is taken as 0.
void setExtraProducts (int count)
{
    extraProducts = juce::jmax (0, count);
}

// The slug is not checked against the tables, and publishing again replaces the earlier value. An
// empty version hides the build, because versionOf() prefers the map's entry even when it is
// empty.
void publishVersion (const std::string& slug, const std::string& version)
{
    std::lock_guard<std::mutex> guard (publishedLock);
    publishedVersions[slug] = version;
}

juce::var ping()
{
    return jsonObject ({ { "ok", true }, { "min_velm_version", "0.2.0" } });
}
} // namespace velm::store::demo
