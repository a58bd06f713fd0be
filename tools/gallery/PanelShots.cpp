// Pictures of the product panel open over the window on the demo store, drawn off-screen:
//   velm-panel-shots FOLDER
// Starts the local store in this process, signs a real state in with the demo account from a
// temporary home, sets what this computer has installed, opens the panel of one product at a
// time over the main component at 1240 x 820 and draws it with its animations finished.

#include "ShotSupport.h"
#include "ui/look/ArtworkDecoder.h"
#include "ui/main/MainComponent.h"
#include "ui/widgets/AnimationClock.h"

#include <iostream>

namespace velm::ui
{
namespace
{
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

    awaitPictures (state, urls);
}

InstalledFormat vst3 (const juce::String& name, const juce::String& version)
{
    return { "VST3", "~/.vst3/" + name + ".vst3", version, true };
}

int run (const juce::File& folder)
{
    double now = 1000.0;
    setAnimationTimeSource ([&now] { return now; });

    auto result = 0;
    {
        AppState state;
        state.imageCache.setDecoder (artworkDecoder());
        signInAsDemoUser (state);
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
    return result;
}
} // namespace
} // namespace velm::ui

int main (int argc, char** argv)
{
    return velm::ui::runShotTool (argc, argv, "velm-panel-shots", velm::ui::run);
}
