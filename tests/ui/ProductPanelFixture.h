#pragma once

#include "StateFixture.h"
#include "TestClock.h"
#include "UiProbe.h"
#include "ui/panel/ProductPanel.h"

#include <gtest/gtest.h>

#include <functional>

namespace velm::ui::test
{
/** A product panel over a 1240 x 756 page area on a real state whose records are set
    directly, with a test clock as the time base of every animation.
*/
class ProductPanelFixture : public StateFixture
{
protected:
    ProductPanelFixture()
    {
        state.connectivity = Connectivity::Online;
        panel.setBounds (0, 0, 1240, 756);
    }

    /** A released plug-in at version 1.1.0 that installs a VST3, an Audio Unit and an
        uninstaller, with two releases of notes; free to the public unless changed.
    */
    static Product plugin (const juce::String& slug)
    {
        Product p;
        p.slug = slug;
        p.name = "Velm " + slug;
        p.summary = "Algorithmic reverb with a long, smooth tail.";
        p.category = "mixing";
        p.status = "released";
        p.price = "0";
        p.requiresAccount = false;
        p.productUrl = "https://orvonic.example/product/" + slug + "/";

        PlatformBuild build;
        build.ready = true;
        build.version = "1.1.0";
        build.sizeBytes = 1000;
        build.formats = { "VST3", "AU" };
        build.uninstaller = "/nowhere/" + slug + "/uninstall";
        build.bundles = { { "VST3", {}, "~/.vst3/" + slug + ".vst3", {}, {} },
                          { "AU", {}, "~/.au/" + slug + ".component", {}, {} },
                          { "Uninstaller", {}, build.uninstaller, {}, {} } };
        p.build = build;

        p.releaseNotes = { { "1.1.0", "2025-11-03", { "Lower CPU use at high sample rates.", "Sharper meters." } },
                           { "1.0.0", "2025-06-01", { "First release." } } };
        return p;
    }

    /** Puts the product into the catalogue, replacing one with the same slug. */
    Product& add (const Product& product)
    {
        auto& products = state.manifest.products;

        for (auto& existing : products)
            if (existing.slug == product.slug)
                return existing = product;

        return products.emplace_back (product);
    }

    /** Detection's answer for the slug: one entry per (format, path, version, found). */
    void detect (const juce::String& slug, std::vector<InstalledFormat> formats, bool uninstaller = true)
    {
        state.installed[slug] = Installation { std::move (formats), {}, uninstaller };
    }

    void open (const juce::String& slug) { panel.open (slug, 16); }

    /** Moves the animation clock to `ms`. */
    void at (double ms)
    {
        nowMs = ms;
        clock.setMs (ms);
    }

    /** Lets the opening and the entrance run to their ends. */
    void settle()
    {
        at (nowMs + 10000.0);
        panel.animate();
        clock.tickAt (nowMs, panel.getEntrance());
    }

    void waitUntil (const std::function<bool()>& done)
    {
        for (int i = 0; i < 2000 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        ASSERT_TRUE (done());
    }

    /** A job of the product that the worker leaves alone, put into `shape`. Signed out, the
        worker fails a job that is not free to the public before it reaches the network.
    */
    int addJob (const Product& product, DownloadJob::State shape, juce::int64 downloaded = 0)
    {
        auto id = state.downloads.enqueue (product, false);
        waitUntil ([this, id] { return state.downloads.job (id)->state == DownloadJob::State::Failed; });
        shapeJob (id, shape, downloaded);
        return id;
    }

    void shapeJob (int id, DownloadJob::State shape, juce::int64 downloaded)
    {
        state.downloads.apply (id,
                               [=] (DownloadJob& job)
                               {
                                   job.state = shape;
                                   job.statusText = "Shaped by the test";
                                   job.downloadedBytes = downloaded;
                               });
    }

    ProductRow& row (size_t index) { return *panel.getFormatRows().at (index); }

    juce::StringArray factTexts()
    {
        juce::StringArray texts;

        for (auto& fact : panel.getFacts())
            texts.add (fact->getText());

        return texts;
    }

    juce::StringArray linkTexts()
    {
        juce::StringArray texts;

        for (auto& link : panel.getLinks())
            texts.add (link->getText());

        return texts;
    }

    TestClock clock;
    double nowMs = 0.0;
    ProductPanel panel { state };
};
} // namespace velm::ui::test
