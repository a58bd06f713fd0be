// Full repaints of the main window at scale 2, page by page, the way the program's own repaint
// benchmark measures them: the library, downloads and settings pages in turn, each shown,
// settled, painted once at scale 2, then painted whole ten times into an image twice the
// window's size.
//
//   bench_repaint [FOLDER]   with a folder, also writes page-N.png of the last repaint of each page
//
// The state is the demo store's, signed in as the demo account, with its artwork, served by the
// local store in this process from a temporary home.

#include "site/SiteConstants.h"
#include "support/TempHome.h"
#include "tools/store/ArtworkRoutes.h"
#include "tools/store/AuthRoutes.h"
#include "tools/store/CatalogueRoutes.h"
#include "tools/store/Store.h"
#include "tools/store/TokenRegistry.h"
#include "ui/look/ArtworkDecoder.h"
#include "ui/look/VelmLookAndFeel.h"
#include "ui/main/MainComponent.h"

#include <cstdio>

namespace velm::ui
{
namespace
{
constexpr int paintsPerPage = 10;

bool waitFor (const std::function<bool()>& done)
{
    for (int i = 0; i < 2000 && ! done(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return done();
}

void settle (AppState& state, MainComponent& main)
{
    // One paint asks for every picture on the page; then the fetches are awaited and the
    // entrance animation is left to finish.
    juce::Image scratch (juce::Image::ARGB, main.getWidth(), main.getHeight(), true);
    {
        juce::Graphics g (scratch);
        main.paintEntireComponent (g, true);
    }

    juce::StringArray urls;
    for (auto& product : state.manifest.products)
        urls.add (product.imageUrl);
    urls.removeEmptyStrings();

    waitFor ([&] {
        for (auto& url : urls)
            if (state.imageCache.isPending (url))
                return false;
        return true;
    });
    juce::MessageManager::getInstance()->runDispatchLoopUntil (1200);
}

int run (const juce::File& folder)
{
    test::TempHome home;
    store::Store server;

    if (! server.start())
    {
        std::fprintf (stderr, "bench_repaint: the local store did not start\n");
        return 1;
    }

    store::addCatalogueRoutes (server, server.origin());
    store::addAuthRoutes (server, server.origin());
    store::addArtworkRoutes (server);
    site::overrideForTesting ({ juce::String (server.origin()), juce::String (server.caFile()), {}, {} });

    {
        AppState state;
        state.imageCache.setDecoder (artworkDecoder());

        auto tokens = store::TokenRegistry::shared().issueTokens();
        state.auth.storeTokens (juce::JSON::parse ("{\"access_token\":\"" + juce::String (tokens.accessToken)
                                                   + "\",\"refresh_token\":\"" + juce::String (tokens.refreshToken)
                                                   + "\",\"expires_in\":" + juce::String (tokens.expiresIn) + "}"));
        state.refresh();
        waitFor ([&] { return state.refreshing.load() == 0; });
        juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

        MainComponent main (state);
        main.setSize (1240, 820);

        const Page pages[] = { Page::Library, Page::Downloads, Page::Settings };

        for (int number = 0; number < 3; ++number)
        {
            main.showPage (pages[number]);
            settle (state, main);

            juce::Image image (juce::Image::ARGB, main.getWidth() * 2, main.getHeight() * 2, true);
            juce::Graphics g (image);
            g.addTransform (juce::AffineTransform::scale (2.0f));

            // The first frame at this scale makes what the window keeps; the figure is the
            // steady repaint after it.
            main.paintEntireComponent (g, true);

            auto start = juce::Time::getMillisecondCounterHiRes();
            for (int paint = 0; paint < paintsPerPage; ++paint)
                main.paintEntireComponent (g, true);
            auto perPaint = (juce::Time::getMillisecondCounterHiRes() - start) / paintsPerPage;

            std::printf ("bench page %d: %.1f ms per full repaint at 2x\n", number, perPaint);

            if (folder != juce::File())
            {
                juce::FileOutputStream out (folder.getChildFile ("page-" + juce::String (number) + ".png"));
                out.setPosition (0);
                out.truncate();
                juce::PNGImageFormat().writeImageToStream (image, out);
            }
        }

        main.showPage (Page::Library);
    }

    server.stop();
    site::restoreBuildValues();
    return 0;
}
} // namespace
} // namespace velm::ui

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI framework;
    velm::ui::VelmLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    juce::File folder;
    if (argc > 1)
    {
        folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
        folder.createDirectory();
    }

    auto result = velm::ui::run (folder);
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return result;
}
