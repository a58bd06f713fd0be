// Pictures of the beta, settings and downloads pages on the demo store, drawn off-screen
// (no display needed):
//   velm-page-shots FOLDER
// Starts the local store in this process, points a real state at it from a temporary home,
// signs in as the demo user (a beta tester) and draws the beta and settings pages at the
// window's width and at the page width of the narrowest window (990), and the downloads page
// empty and with a queue of jobs in their states, shaped signed out so that none of them runs.

#include "ShotSupport.h"
#include "ui/beta/BetaView.h"
#include "ui/downloads/DownloadsView.h"
#include "ui/look/ArtworkDecoder.h"
#include "ui/settings/SettingsView.h"

namespace velm::ui
{
namespace
{
constexpr juce::int64 mebibyte = 1048576;

/** Draws once so that every picture is asked for, waits for the fetches, then draws. */
juce::Image settledPicture (AppState& state, juce::Component& component)
{
    render (component, component.getLocalBounds(), 1.0f);
    juce::StringArray urls;

    for (auto& product : state.manifest.products)
        if (product.imageUrl.isNotEmpty())
            urls.add (product.imageUrl);

    awaitPictures (state, urls);
    return render (component, component.getLocalBounds(), 1.0f);
}

/** The page height the main component gives the beta page. */
int betaHeight (int width, int products)
{
    auto columns = juce::jmax (juce::jmin (width - 52, 1132) / 212, 3);
    return 360 * juce::jmax ((products + columns - 1) / columns, 1) + 542;
}

/** Jobs of the catalogue's products in the states a user meets. Signed out, the worker
    refuses each new job at once without the network, so the shapes stay as given.
*/
void queueJobs (AppState& state)
{
    struct Shape
    {
        const char* slug;
        DownloadJob::State to;
        const char* text;
        juce::int64 downloaded;
        double speed;
    };

    const Shape shapes[] = {
        {"velm-comp", DownloadJob::State::Failed, "The download stopped early. Retry to pick up where it stopped.",
         mebibyte, 0.0},
        {"velm-lab", DownloadJob::State::AwaitingConfirmation,
         "This installer is not code signed yet, so Linux may warn you. Only install it if you expected that.", 0, 0.0},
        {"velm-verb", DownloadJob::State::Downloading, "Downloading", 5 * mebibyte, 2.5 * mebibyte},
    };

    for (auto& shape : shapes)
    {
        auto* product = state.manifest.find (shape.slug);

        if (product == nullptr || ! product->build.has_value())
            continue;

        auto copy = *product;
        copy.build->sizeBytes = 12 * mebibyte;
        auto id = state.downloads.enqueue (copy, false);
        waitFor ([&] { return state.downloads.job (id)->state == DownloadJob::State::Failed; });
        state.downloads.apply (id,
                               [&shape] (DownloadJob& job)
                               {
                                   job.state = shape.to;
                                   job.statusText = shape.text;
                                   job.totalBytes = 12 * mebibyte;
                                   job.downloadedBytes = shape.downloaded;
                                   job.bytesPerSecond = shape.speed;
                               });
    }
}

int run (const juce::File& folder)
{
    auto ok = true;
    AppState state;
    state.imageCache.setDecoder (artworkDecoder());
    signInAsDemoUser (state);
    juce::MessageManager::getInstance()->runDispatchLoopUntil (50);

    BetaView beta (state);
    SettingsView settings (state);
    DownloadsView downloads (state);

    for (auto width : {1240, 990})
    {
        beta.setSize (width, betaHeight (width, beta.productCount()));
        ok = write (settledPicture (state, beta), folder.getChildFile ("beta-" + juce::String (width) + ".png")) && ok;

        settings.setSize (width, settings.preferredHeight());
        ok = write (settledPicture (state, settings),
                    folder.getChildFile ("settings-" + juce::String (width) + ".png")) &&
             ok;
    }

    downloads.setSize (1240, DownloadsView::heightFor (0));
    ok = write (settledPicture (state, downloads), folder.getChildFile ("downloads-empty-1240.png")) && ok;

    // Signed out, the worker refuses every new job without the network (see queueJobs).
    state.auth.clearTokens();
    queueJobs (state);
    downloads.refreshJobs();
    downloads.setSize (1240, DownloadsView::heightFor ((int) state.downloads.jobs().size()));
    ok = write (settledPicture (state, downloads), folder.getChildFile ("downloads-jobs-1240.png")) && ok;

    return ok ? 0 : 1;
}
} // namespace
} // namespace velm::ui

int main (int argc, char** argv)
{
    return velm::ui::runShotTool (argc, argv, "velm-page-shots", velm::ui::run);
}
