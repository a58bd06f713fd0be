// Pictures of the product panel open over the window on the demo store, drawn off-screen:
//   velm-panel-shots FOLDER
// Starts the local store in this process, signs a real state in with the demo account from a
// temporary home, sets what this computer has installed, opens the panel of one product at a
// time over the main component at 1240 x 820 and draws it with its animations finished.

#include "site/SiteConstants.h"
#include "support/TempHome.h"
#include "tools/store/ArtworkRoutes.h"
#include "tools/store/AuthRoutes.h"
#include "tools/store/CatalogueRoutes.h"
#include "tools/store/Store.h"
#include "tools/store/TokenRegistry.h"
#include "ui/look/ArtworkDecoder.h"
#include "ui/look/Palette.h"
#include "ui/look/VelmLookAndFeel.h"
#include "ui/main/MainComponent.h"
#include "ui/widgets/AnimationClock.h"

#include <iostream>

namespace velm::ui
{
namespace
{
bool waitFor (const std::function<bool()>& done)
{
    for (int i = 0; i < 2000 && ! done(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return done();
}

bool write (const juce::Image& image, const juce::File& file)
{
    file.deleteFile();
    juce::FileOutputStream stream (file);
    auto written = stream.openedOk() && juce::PNGImageFormat().writeImageToStream (image, stream);
    std::cout << file.getFullPathName() << (written ? "" : " could not be written") << "\n";
    return written;
}

juce::Image render (juce::Component& component, juce::Rectangle<int> area, float scale)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) area.getWidth() * scale),
                       juce::roundToInt ((float) area.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    g.fillAll (Palette::canvas);
    g.addTransform (juce::AffineTransform::translation (-area.getPosition().toFloat()));
    component.paintEntireComponent (g, true);
    return image;
}

ProductPanel* findPanel (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
        if (auto* panel = dynamic_cast<ProductPanel*> (child))
            return panel;

    return nullptr;
}

/** Waits until every picture of the catalogue is in memory or has failed. */
void settlePictures (AppState& state)
{
    juce::StringArray urls;

    for (auto& product : state.manifest.products)
        urls.add (product.imageUrl);

    for (auto& url : urls)
        state.imageCache.get (url);

    waitFor (
        [&]
        {
            for (auto& url : urls)
                if (state.imageCache.isPending (url))
                    return false;

            return true;
        });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

InstalledFormat vst3 (const juce::String& name, const juce::String& version)
{
    return { "VST3", "~/.vst3/" + name + ".vst3", version, true };
}

int run (const juce::File& folder)
{
    test::TempHome home;
    store::Store server;

    if (! server.start())
    {
        std::cerr << "velm-panel-shots: the local store did not start\n";
        return 1;
    }

    store::addCatalogueRoutes (server, server.origin());
    store::addAuthRoutes (server, server.origin());
    store::addArtworkRoutes (server);
    site::overrideForTesting ({ juce::String (server.origin()), juce::String (server.caFile()), {}, {} });

    double now = 1000.0;
    setAnimationTimeSource ([&now] { return now; });

    auto result = 0;
    {
        AppState state;
        state.imageCache.setDecoder (artworkDecoder());
        auto tokens = store::TokenRegistry::shared().issueTokens();
        state.auth.storeTokens (juce::JSON::parse ("{\"access_token\":\"" + juce::String (tokens.accessToken) +
                                                   "\",\"refresh_token\":\"" + juce::String (tokens.refreshToken) +
                                                   "\",\"expires_in\":" + juce::String (tokens.expiresIn) + "}"));
        state.refresh();
        waitFor ([&] { return state.refreshing.load() == 0; });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (300);
        settlePictures (state);

        // What this computer has: the reverb current, the keys one release behind.
        state.installed.clear();
        state.installed["velm-verb"] = Installation { { vst3 ("Velm Verb", "1.4.2") }, {}, true };
        state.installed["velm-keys"] = Installation { { vst3 ("Velm Keys", "1.1.0") }, {}, true };
        state.sendSynchronousChangeMessage();

        MainComponent main (state);
        main.setSize (1240, 820);
        auto* panel = findPanel (main);

        // Each at the window's size, and its card alone at scale 2.
        const std::pair<const char*, juce::String> shots[] = {
            { "velm-verb", "panel-installed" },     { "velm-keys", "panel-update" },
            { "velm-tape", "panel-not-installed" }, { "velm-comp", "panel-for-sale" },
            { "velm-grain", "panel-coming-soon" },  { "velm-mod", "panel-pre-order" },
        };

        for (auto& [slug, file] : shots)
        {
            if (state.manifest.find (slug) == nullptr || panel == nullptr)
            {
                std::cerr << "velm-panel-shots: the demo catalogue has no " << slug << "\n";
                result = 1;
                continue;
            }

            main.openProduct (slug);
            now += 10000.0;
            panel->animate();
            static_cast<juce::Timer&> (panel->getEntrance()).timerCallback();

            auto card = main.getLocalArea (&panel->getCard(), panel->getCard().getLocalBounds());
            auto written = write (render (main, main.getLocalBounds(), 1.0f), folder.getChildFile (file + ".png")) &&
                           write (render (main, card, 2.0f), folder.getChildFile (file + "-card@2x.png"));

            if (! written)
                result = 1;
        }
    }

    setAnimationTimeSource ({});
    server.stop();
    site::restoreBuildValues();
    return result;
}
} // namespace
} // namespace velm::ui

int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: velm-panel-shots FOLDER\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    velm::ui::VelmLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    folder.createDirectory();
    auto result = velm::ui::run (folder);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return result;
}
