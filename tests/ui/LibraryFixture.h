#pragma once

#include "net/JsonText.h"
#include "state/AppState.h"
#include "support/TempHome.h"
#include "ui/look/ArtworkDecoder.h"

#include <gtest/gtest.h>

#include <vector>

namespace velm::ui::test
{
/** One catalogue product as the site would send it, with a build for this platform when a
    version is given.
*/
struct ProductSpec
{
    juce::String slug;
    juce::String status = "released";
    juce::String price = "49";
    bool requiresAccount = true;
    juce::String version = "1.0.0";
    juce::String imageUrl;
    juce::String productUrl;
};

inline juce::var productJson (const ProductSpec& wanted)
{
    auto* product = new juce::DynamicObject();
    product->setProperty ("slug", wanted.slug);
    product->setProperty ("name", "Name of " + wanted.slug);
    product->setProperty ("summary", "Summary of " + wanted.slug);
    product->setProperty ("category", "mixing");
    product->setProperty ("status", wanted.status);
    product->setProperty ("price", wanted.price);
    product->setProperty ("currency", "EUR");
    product->setProperty ("requires_account", wanted.requiresAccount);
    product->setProperty ("image_url", wanted.imageUrl);
    product->setProperty ("product_url", wanted.productUrl);

    auto* platforms = new juce::DynamicObject();

    if (wanted.version.isNotEmpty())
        platforms->setProperty ("linux", parseJsonText (R"({"item_slug": "x", "ready": true, "version": ")" +
                                                        wanted.version + R"(", "formats": ["VST3", "CLAP"]})"));

    product->setProperty ("platforms", juce::var (platforms));
    return juce::var (product);
}

/** A catalogue of these products carrying the marketing document given as JSON text. */
inline Manifest catalogue (const std::vector<ProductSpec>& products, const juce::String& marketing = "{}")
{
    juce::Array<juce::var> list;

    for (auto& wanted : products)
        list.add (productJson (wanted));

    auto* document = new juce::DynamicObject();
    document->setProperty ("products", list);
    document->setProperty ("marketing", parseJsonText (marketing));
    return parseManifest (juce::var (document));
}

/** A state in a temporary home. Its image cache fetches nothing until the first putPicture
    installs the decoder, so pages show their placeholders until then.
*/
class LibraryStateFixture : public ::testing::Test
{
protected:
    /** Signs in without the site and gives the account these (slug, library state) items
        and the library's marketing document.
    */
    void signIn (const std::vector<std::pair<juce::String, juce::String>>& items, const juce::String& marketing = "{}")
    {
        state.auth.storeTokens (parseJsonText (R"({"access_token": "a", "refresh_token": "r", "expires_in": 3600})"));
        juce::Array<juce::var> list;

        for (auto& [slug, held] : items)
            list.add (
                parseJsonText (R"({"slug": ")" + slug + R"(", "state": ")" + held + R"(", "can_download": true})"));

        auto* library = new juce::DynamicObject();
        library->setProperty ("items", list);
        library->setProperty ("marketing", parseJsonText (marketing));
        state.library = parseLibrary (juce::var (library));
        state.account.displayName = "Ada";
        state.hasLibrary = true;
    }

    /** Marks a product installed with its formats at `version`. */
    void install (const juce::String& slug, const juce::String& version)
    {
        Installation installation;
        installation.formats.push_back ({ "VST3", "/plugins/" + slug + ".vst3", version, true });
        state.installed[slug] = installation;
    }

    /** Puts a picture for `url` into the disk cache and waits until the cache holds it. */
    void putPicture (const juce::String& url, const juce::Image& picture)
    {
        if (! decoderInstalled)
            state.imageCache.setDecoder (artworkDecoder());

        decoderInstalled = true;
        juce::MemoryOutputStream bytes;
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, bytes));
        auto file = state.imageCache.cacheFileFor (url);
        ASSERT_TRUE (file.getParentDirectory().createDirectory().wasOk());
        ASSERT_TRUE (file.replaceWithData (bytes.getData(), bytes.getDataSize()));
        state.imageCache.get (url);

        for (int i = 0; i < 500 && state.imageCache.isPending (url); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        ASSERT_NE (state.imageCache.get (url), nullptr);
    }

    /** A picture of one colour. */
    static juce::Image solid (juce::Colour colour, int width, int height)
    {
        juce::Image image (juce::Image::RGB, width, height, false);
        image.clear (image.getBounds(), colour);
        return image;
    }

    velm::test::TempHome home;
    AppState state;

private:
    bool decoderInstalled = false;
};
} // namespace velm::ui::test
