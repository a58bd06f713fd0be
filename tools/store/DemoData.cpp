#include "tools/store/DemoData.h"

#include "platform/Sha256.h"

#include <velm/BuildSettings.h>

namespace velm::store::demo
{
namespace
{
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
    { "velm-verb", "Velm Verb", "Algorithmic reverb with a long, smooth tail.", "Reverb", "released", 0, "", "49",
      "49", true, "1.4.2" },
    { "velm-drift", "Velm Drift", "Chorus and ensemble, free for everyone.", "Modulation", "released", 0, "", "0", "0",
      false, "1.0.3" },
    { "velm-tape", "Velm Tape", "Tape saturation, free with an account.", "Saturation", "released", 0, "", "0", "0",
      true, "2.1.0" },
    { "velm-comp", "Velm Comp", "Bus compressor with a sidechain filter.", "Dynamics", "released", 0, "", "79", "99",
      true, "3.0.1" },
    { "velm-keys", "Velm Keys", "Electric piano, part of the Vantry subscription.", "Instruments", "released", 0, "",
      "129", "129", true, "1.2.0" },
    { "velm-mod", "Velm Mod", "Granular delay with a modulation matrix.", "Delay", "preorder", 120, "", "59",
      "69", true, "" },
    { "velm-grain", "Velm Grain", "Spectral freezer.", "Experimental", "coming_soon", 0, "Later this year", "", "",
      true, "" },
    { "velm-lab", "Velm Lab", "Filter bank under test.", "Filters", "beta", 0, "", "0", "0", true, "0.9.0" },
};

juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* result = new juce::DynamicObject();

    for (auto& [name, value] : members)
        result->setProperty (name, value);

    return juce::var (result);
}

juce::var strings (std::initializer_list<juce::String> texts)
{
    juce::Array<juce::var> list;

    for (auto& text : texts)
        list.add (text);

    return list;
}

juce::String fileNameOf (const Product& product)
{
    return juce::String (product.name).removeCharacters (" ") + "-" + product.version + "-Linux.run";
}

juce::var build (const Product& product, const juce::File& installers)
{
    auto filename = fileNameOf (product);
    auto file = installers.getChildFile (filename);
    juce::int64 size = 0;
    juce::String digest;
    juce::MemoryBlock bytes;

    if (file.existsAsFile() && file.loadFileAsData (bytes))
    {
        size = (juce::int64) bytes.getSize();
        digest = platform::Sha256::toHex (platform::Sha256::of (bytes));
    }

    const juce::String slug (product.slug), name (product.name), version (product.version);
    auto bundlePath = "~/.vst3/" + name + ".vst3";
    auto uninstaller = "~/.local/share/Orvonic/" + name + "/uninstall";
    auto pkgId = "com.orvonic." + slug;

    juce::Array<juce::var> bundles;
    bundles.add (object ({ { "format", "VST3" },
                           { "bundle_id", pkgId + ".vst3" },
                           { "path", bundlePath },
                           { "version", version },
                           { "pkg_id", pkgId } }));
    bundles.add (object ({ { "format", "Uninstaller" }, { "path", uninstaller }, { "pkg_id", pkgId } }));

    return object ({ { "item_slug", slug + "-linux" },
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
    const juce::String version (product.version);

    if (version.isEmpty())
        return notes;

    notes.add (object ({ { "version", version },
                         { "date", "2025-11-03" },
                         { "notes", strings ({ "Lower CPU use at high sample rates.", "Sharper meters." }) } }));
    notes.add (object ({ { "version", version + " (macOS)" },
                         { "date", "2025-11-03" },
                         { "notes", strings ({ "Fixes a crash in Logic on Apple silicon." }) } }));
    return notes;
}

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
    auto platforms = object ({});

    if (juce::String (product.version).isNotEmpty() && platform == "linux")
        platforms.getDynamicObject()->setProperty ("linux", build (product, installers));

    return object ({ { "slug", slug },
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
                     { "latest_version", product.version },
                     { "requires_account", product.requiresAccount },
                     { "release_notes", releaseNotes (product) },
                     { "platforms", platforms } });
}
} // namespace

juce::var catalogue (const std::string& origin, const std::string& platform, bool includeComingSoon,
                     const juce::File& installers)
{
    const juce::String site (origin);
    juce::Array<juce::var> list;

    for (auto& product : products)
        if (includeComingSoon || juce::String (product.status) != "coming_soon")
            list.add (productRecord (product, site, platform, installers));

    return object ({ { "generated_at", juce::Time::currentTimeMillis() / 1000 },
                     { "team_id", juce::String (build::publisherId) },
                     { "account_url", site + "/my-account/" },
                     { "min_velm_version", "0.2.0" },
                     { "products", list } });
}

juce::var ping()
{
    return object ({ { "ok", true }, { "min_velm_version", "0.2.0" } });
}
} // namespace velm::store::demo
