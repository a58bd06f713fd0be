/*
 * Runs a picture tool against a store inside its own process and gives it the means to wait and
 * draw. runShotTool checks the argument, starts JUCE and hands over to runOnDemoStore, which
 * points the site values at the local store around the tool's run function. The waiting helpers
 * turn the message loop themselves, so they belong on the message thread.
 */
#include "ShotSupport.h"

#include "site/SiteConstants.h"
#include "support/TempHome.h"
#include "tools/store/ArtworkRoutes.h"
#include "tools/store/AuthRoutes.h"
#include "tools/store/CatalogueRoutes.h"
#include "tools/store/Store.h"
#include "tools/store/TokenRegistry.h"
#include "ui/look/Palette.h"
#include "ui/look/VelmLookAndFeel.h"

#include <iostream>

namespace velm::ui
{
// Gives up after 2000 turns of 10 ms, about 20 seconds. The condition is asked once more at the
// end, so a timeout returns false.
bool waitFor (const std::function<bool()>& done)
{
    for (int i = 0; i < 2000 && ! done(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    return done();
}

bool write (const juce::Image& image, const juce::File& file)
{
    // A FileOutputStream appends to an existing file, so an old picture has to go first.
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
    // Added after the scale, so it works in the component's own units: with an area starting at y
    // 1070 and scale 2, y 1080 lands on pixel row 20.
    g.addTransform (juce::AffineTransform::translation (-area.getPosition().toFloat()));
    component.paintEntireComponent (g, true);
    return image;
}

void awaitPictures (AppState& state, const juce::StringArray& urls)
{
    // Asks for each picture, including those that no paint has requested.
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
    // Gives messages sent by the last arrivals time to reach the components.
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
}

void refreshAndWait (AppState& state)
{
    state.refresh();
    waitFor ([&] { return state.refreshing.load() == 0; });
}

void signInAsDemoUser (AppState& state)
{
    // The store shares this process, so its registry can issue tokens directly, without a sign-in
    // page.
    auto tokens = store::TokenRegistry::shared().issueTokens();
    auto answer = juce::JSON::parse ("{\"access_token\":\"" + juce::String (tokens.accessToken) +
                                     "\",\"refresh_token\":\"" + juce::String (tokens.refreshToken) +
                                     "\",\"expires_in\":" + juce::String (tokens.expiresIn) + "}");
    state.auth.storeTokens (answer);
    refreshAndWait (state);
}

namespace
{
int runOnDemoStore (const char* toolName, const juce::File& folder, const std::function<int (const juce::File&)>& run)
{
    test::TempHome home;
    store::Store server;

    if (! server.start())
    {
        std::cerr << toolName << ": the local store did not start\n";
        return 1;
    }

    store::addCatalogueRoutes (server, server.origin());
    store::addAuthRoutes (server, server.origin());
    store::addArtworkRoutes (server);
    // Must be in force before run creates its AppState.
    site::overrideForTesting ({ juce::String (server.origin()), juce::String (server.caFile()), {}, {} });

    auto result = run (folder);

    // The tool's state is local to run and already gone, so the server can stop.
    server.stop();
    site::restoreBuildValues();
    return result;
}
} // namespace

int runShotTool (int argc, char** argv, const char* toolName, const std::function<int (const juce::File&)>& run)
{
    if (argc != 2)
    {
        std::cerr << "usage: " << toolName << " FOLDER\n";
        return 2;
    }

    juce::ScopedJuceInitialiser_GUI framework;
    VelmLookAndFeel lookAndFeel;
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    // A relative folder is taken from the working directory, an absolute one as it is.
    auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    folder.createDirectory();
    auto result = runOnDemoStore (toolName, folder, run);
    // JUCE must let go of the look before the local object is destroyed.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return result;
}
} // namespace velm::ui
