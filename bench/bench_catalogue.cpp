// Parsing a large catalogue and looking up its last product: the work the message thread
// does when a catalogue answer arrives. Run by hand; prints milliseconds per operation.

#include "model/Manifest.h"
#include "net/JsonText.h"

#include <cstdio>
#include <functional>

namespace
{
// Sets the size of the generated text, and main compares the parsed product count with it.
constexpr int productCount = 5000;

// Builds one product as nested objects: five release notes and a single build, for linux, with
// three bundles. The raw pointers need no delete, because DynamicObject is reference counted and
// each one ends up held by a juce::var.
juce::var makeProduct (int index)
{
    auto slug = "product-" + juce::String (index);

    auto* build = new juce::DynamicObject();
    build->setProperty ("item_slug", slug + "-linux");
    build->setProperty ("ready", true);
    // The last part cycles through 0 to 9, so product 4999 has version 1.4.9.
    build->setProperty ("version", "1.4." + juce::String (index % 10));
    build->setProperty ("installer_type", "run");
    build->setProperty ("filename", slug + "-1.4.run");
    build->setProperty ("size_bytes", (juce::int64) 50000000 + index);
    // Two characters repeated 32 times give 64 hexadecimal digits, the length of a SHA-256 value.
    build->setProperty ("sha256", juce::String::repeatedString ("AB", 32));
    build->setProperty ("min_os", "Debian 12");
    build->setProperty ("architectures", juce::Array<juce::var> { "x86_64" });
    build->setProperty ("formats", juce::Array<juce::var> { "VST3", "CLAP", "LV2" });
    build->setProperty ("pkg_ids", juce::Array<juce::var> { "com.orvonic." + slug });
    build->setProperty ("uninstaller", "~/.local/share/Orvonic/" + slug + "/uninstall");
    build->setProperty ("signed", true);
    build->setProperty ("team_id", "ORVONIC");

    juce::Array<juce::var> bundles;

    // main expects exactly these three bundles on the product it looks up. For product 7, VST3
    // gives the path "~/.vst3/product-7".
    for (auto* format : { "VST3", "CLAP", "LV2" })
    {
        auto* bundle = new juce::DynamicObject();
        bundle->setProperty ("format", format);
        bundle->setProperty ("bundle_id", "com.orvonic." + slug + "." + juce::String (format).toLowerCase());
        bundle->setProperty ("path", "~/." + juce::String (format).toLowerCase() + "/" + slug);
        bundle->setProperty ("version", "1.4.0");
        bundle->setProperty ("pkg_id", "com.orvonic." + slug);
        bundles.add (juce::var (bundle));
    }

    build->setProperty ("bundles", bundles);

    juce::Array<juce::var> notes;

    for (int n = 0; n < 5; ++n)
    {
        auto* note = new juce::DynamicObject();
        // The third note alone gets a marked version, "1.2.0 macOS". main expects four of the five
        // notes after parsing, so changing this mark or the number of notes means changing that
        // check too.
        note->setProperty ("version", "1." + juce::String (n) + ".0" + (n == 2 ? " macOS" : ""));
        // The month is a fixed 0 and one digit, so the dates run from 2025-01-15 to 2025-05-15;
        // more than nine notes would break the pattern.
        note->setProperty ("date", "2025-0" + juce::String (n + 1) + "-15");
        note->setProperty ("notes", juce::Array<juce::var> { "Faster start-up", "Fixed a crash when loading presets" });
        notes.add (juce::var (note));
    }

    auto* platforms = new juce::DynamicObject();
    platforms->setProperty ("linux", juce::var (build));

    auto* product = new juce::DynamicObject();
    product->setProperty ("slug", slug);
    product->setProperty ("name", "Product " + juce::String (index));
    product->setProperty ("summary", "A plug-in that does one thing well");
    product->setProperty ("category", "Effects");
    product->setProperty ("product_url", "https://orvonic.example/" + slug);
    product->setProperty ("image_url", "https://orvonic.example/" + slug + ".png");
    product->setProperty ("status", "released");
    product->setProperty ("price", "49.00");
    product->setProperty ("regular_price", "59.00");
    product->setProperty ("currency", "EUR");
    product->setProperty ("buy_url", "https://orvonic.example/buy/" + slug);
    product->setProperty ("latest_version", "1.4.0");
    product->setProperty ("requires_account", true);
    product->setProperty ("release_notes", notes);
    product->setProperty ("platforms", juce::var (platforms));
    return juce::var (product);
}

juce::String makeCatalogueText()
{
    juce::Array<juce::var> products;

    for (int i = 0; i < productCount; ++i)
        products.add (makeProduct (i));

    auto* catalogue = new juce::DynamicObject();
    catalogue->setProperty ("generated_at", (juce::int64) 1767225600);
    catalogue->setProperty ("team_id", "ORVONIC-LOCAL");
    catalogue->setProperty ("products", products);
    // Written on one line, so the timed parsers have no indentation to skip, and the reported size
    // holds none either.
    return juce::JSON::toString (juce::var (catalogue), true, 15);
}

/** Average milliseconds of one call over `runs` calls. */
double millisecondsPerCall (int runs, const std::function<void()>& call)
{
    // The clock is read once before and once after the whole loop, so calls too short to time
    // singly still give a usable average. The cost of calling through std::function is part of the
    // result, and runs must be above zero because it divides.
    const auto start = juce::Time::getMillisecondCounterHiRes();

    for (int i = 0; i < runs; ++i)
        call();

    return (juce::Time::getMillisecondCounterHiRes() - start) / runs;
}
} // namespace

// Times the stages in the order their results are needed: document feeds parseManifest, and
// manifest feeds find. Building the text happens before any timing starts. The exit code is 1 when
// the parsed catalogue is not the expected one, so figures from a wrong parse do not pass for a
// good run.
int main()
{
    const auto text = makeCatalogueText();
    // Products are numbered from 0, so this is "product-4999", the longest way for a search that
    // starts at the front.
    const auto lastSlug = "product-" + juce::String (productCount - 1);
    // A megabyte is 1,000,000 bytes here.
    std::printf ("catalogue: %d products, %.1f MB of JSON\n", productCount, (double) text.getNumBytesAsUTF8() / 1.0e6);

    juce::var document;
    auto textMs = millisecondsPerCall (10, [&] { document = velm::parseJsonText (text); });
    // The value is dropped at once, so freeing it is timed as well. The assignment in the timing
    // above likewise frees the previous document from its second run on.
    auto juceTextMs = millisecondsPerCall (10, [&] { juce::JSON::parse (text); });

    velm::Manifest manifest;
    auto recordsMs = millisecondsPerCall (10, [&] { manifest = velm::parseManifest (document); });

    const velm::Product* found = nullptr;
    auto findMs = millisecondsPerCall (1000, [&] { found = manifest.find (lastSlug); });

    std::printf ("JSON text to value (parseJsonText): %8.2f ms per parse\n", textMs);
    std::printf ("JSON text to value (juce::JSON):    %8.2f ms per parse\n", juceTextMs);
    std::printf ("value to Manifest (parseManifest):  %8.2f ms per parse\n", recordsMs);
    // The sum of two averages, not a measurement of its own.
    std::printf ("text to Manifest in all:            %8.2f ms per parse\n", textMs + recordsMs);
    std::printf ("Manifest::find of the last slug:    %8.4f ms per find\n", findMs);

    // The order matters: found is tested for null before its members are read, and || stops at the
    // first condition that holds.
    if (manifest.products.size() != (size_t) productCount || found == nullptr || found->build->bundles.size() != 3
        || found->releaseNotes.size() != 4)
    {
        std::printf ("unexpected catalogue content\n");
        return 1;
    }

    return 0;
}
