/*
 * Checks the downloads page by its layout, its buttons and the pixels it paints, with jobs put
 * into chosen states by hand. addJob queues a product, waits until the worker has given up on it,
 * overwrites the job and refreshes the view, after which a test finds the row by the job's id.
 * Queue, image cache and view share one AppState, and changes in the queue reach the view as
 * messages, so tests that rely on them run the message loop through waitUntil. The entrance
 * animation follows a test clock and moves on only when a test ticks it.
 */
#include "ui/downloads/DownloadsView.h"
#include "ImageProbe.h"
#include "TestClock.h"
#include "site/SiteConstants.h"
#include "support/TempHome.h"
#include "ui/downloads/JobRow.h"
#include "ui/look/ArtworkDecoder.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

namespace velm::ui
{
namespace
{
using State = DownloadJob::State;
using Row = DownloadsView::JobRow;
constexpr juce::int64 mebibyte = 1048576;

/** The palette colour nearest to a pixel, by its colour alone. */
juce::Colour nearestOf (juce::Colour pixel, std::initializer_list<juce::Colour> candidates)
{
    // Squared distance over red, green and blue, at most 3 * 255 * 255 = 195075, which an int
    // holds. Alpha is left out, so a faint pixel is still matched by its hue.
    auto distance = [pixel] (juce::Colour c)
    {
        auto dr = pixel.getRed() - c.getRed(), dg = pixel.getGreen() - c.getGreen(), db = pixel.getBlue() - c.getBlue();
        return dr * dr + dg * dg + db * db;
    };

    // The list must not be empty, because the result of min_element is dereferenced. On a tie the
    // earlier candidate wins.
    return *std::min_element (candidates.begin(), candidates.end(),
                              [&distance] (juce::Colour a, juce::Colour b) { return distance (a) < distance (b); });
}

/** The most opaque pixel of an area: the middle of a glyph stroke when the area holds text. */
juce::Colour strongestPixel (const juce::Image& image, juce::Rectangle<int> area)
{
    // Starts as transparent black, which is also the result when nothing is drawn in the area. Of
    // equally opaque pixels the first in reading order is kept.
    juce::Colour strongest;

    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            if (image.getPixelAt (x, y).getAlpha() > strongest.getAlpha())
                strongest = image.getPixelAt (x, y);

    return strongest;
}

// Paints onto a cleared, transparent image, so the alpha of a pixel tells whether anything was
// drawn there. The component's own alpha is ignored, which lets a row be pictured even while its
// entrance holds it invisible.
juce::Image pictureOf (juce::Component& component, float scale = 1.0f)
{
    juce::Image image (juce::Image::ARGB, juce::roundToInt ((float) component.getWidth() * scale),
                       juce::roundToInt ((float) component.getHeight() * scale), true);
    juce::Graphics g (image);
    g.addTransform (juce::AffineTransform::scale (scale));
    component.paintEntireComponent (g, true);
    return image;
}

juce::File sourceFolder()
{
    // Three steps up from this source file: out of ui, out of tests, to the root of the source
    // tree. The tree must still be in place when the test runs.
    return juce::File (__FILE__).getParentDirectory().getParentDirectory().getParentDirectory();
}

class DownloadsViewTest : public ::testing::Test
{
protected:
    DownloadsViewTest()
    {
        // The site values are replaced before the state and the view are built, so both see the
        // test address from the start.
        site::overrideForTesting ({ "https://orvonic.example", {}, {}, {} });
        state = std::make_unique<AppState>();
        state->imageCache.setDecoder (artworkDecoder());
        window.setSize (1240, 820);
        view = std::make_unique<DownloadsView> (*state);
        // Added without being made visible, so that a later setVisible (true) is a real change and
        // starts the entrance.
        window.addChildComponent (*view);
    }

    ~DownloadsViewTest() override
    {
        // The view was built on the state and has to go before it. The site values come back last,
        // when nothing built with the test address is left.
        view.reset();
        state.reset();
        site::restoreBuildValues();
    }

    void waitUntil (const std::function<bool()>& done)
    {
        // At most 2000 rounds of about 10 ms, so roughly 20 seconds, and no wait at all if the
        // condition already holds. Messages are delivered during each round, which lets
        // asynchronous clicks and change notifications arrive.
        for (int i = 0; i < 2000 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

        // On a timeout this fails the test but leaves only this helper; the caller carries on with
        // its next line.
        ASSERT_TRUE (done());
    }

    /** A job of a demo product, shaped into any state but Waiting (the worker would take it).
        Signed out, the worker's first step refuses a new job without touching the network,
        so the job is Failed and left alone before the shape is applied.
    */
    int addJob (const juce::String& slug, const juce::String& name, const juce::String& version, juce::int64 size,
                const std::function<void (DownloadJob&)>& shape)
    {
        Product product;
        product.slug = slug;
        product.name = name;
        product.imageUrl = artUrl (slug);
        PlatformBuild build;
        build.version = version;
        build.sizeBytes = size;
        // Spaces are dropped from the name: "Velm Verb" at 1.4.2 becomes VelmVerb-1.4.2-Linux.run.
        build.filename = name.removeCharacters (" ") + "-" + version + "-Linux.run";
        product.build = build;

        auto id = state->downloads.enqueue (product, false);
        // Shaping the job earlier would race with the worker, whose own change to Failed could
        // overwrite the shape.
        waitUntil ([this, id] { return state->downloads.job (id)->state == State::Failed; });
        state->downloads.apply (id, shape);
        // Refreshes the view directly, so the row is there on return without waiting for the
        // queue's change message.
        view->refreshJobs();
        return id;
    }

    static std::function<void (DownloadJob&)> into (State newState, const juce::String& text,
                                                    juce::int64 downloaded = 0, double speed = 0.0,
                                                    bool installed = false)
    {
        // Captures by copy, since the returned function is called after the arguments of this one
        // are gone.
        return [=] (DownloadJob& job)
        {
            job.state = newState;
            job.statusText = text;
            job.downloadedBytes = downloaded;
            job.bytesPerSecond = speed;
            job.installed = installed;
        };
    }

    // Shared by addJob and loadArtwork. Both must use the same address for a product, because the
    // cache file is found by it.
    static juce::String artUrl (const juce::String& slug)
    {
        return "https://orvonic.example/wp-content/uploads/velm/" + slug + ".png";
    }

    /** Puts the demo store's picture of the product into the disk cache and waits until it is in memory. */
    void loadArtwork (const juce::String& slug)
    {
        auto picture = sourceFolder().getChildFile ("tools/store/artwork/" + slug + ".png");
        ASSERT_TRUE (picture.existsAsFile());
        // The file has to be in the disk cache before the picture is first asked for, so the
        // request in the wait below finds it there.
        auto cached = state->imageCache.cacheFileFor (artUrl (slug));
        cached.getParentDirectory().createDirectory();
        ASSERT_TRUE (picture.copyFileTo (cached));
        waitUntil ([this, slug] { return artwork (state->imageCache, artUrl (slug)).isValid(); });
    }

    void show()
    {
        view->setVisible (true);
        // Far beyond the end of the entrance, so everything is at its final place and opacity for
        // the checks that follow.
        clock.tickAt (100000.0, view->entrance());
    }

    // The reference lasts only until the rows are next rebuilt, which adding a job does. Fetch it
    // again after every addJob.
    Row& rowFor (int id)
    {
        for (auto& row : view->jobRows())
            if (row->jobId() == id)
                return *row;

        // A reference cannot stand for "not found", so a missing row ends the test with an
        // exception.
        throw std::logic_error ("no row for the job");
    }

    static void savePicture (const juce::Image& image, const juce::String& name)
    {
        auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                          .getParentDirectory()
                          .getChildFile ("snapshots");
        folder.createDirectory();
        auto file = folder.getChildFile (name);
        // A FileOutputStream on an existing file writes at its end, so a picture left by an
        // earlier run has to be deleted first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    // The order of these members matters: the temporary home and the clock exist before the state
    // and the view are built, and outlast them.
    velm::test::TempHome home;
    test::TestClock clock;
    std::unique_ptr<AppState> state;
    juce::Component window;
    std::unique_ptr<DownloadsView> view;
};
} // namespace

TEST_F (DownloadsViewTest, EmptyQueueShowsTheExplanationNamingTheSite)
{
    show();

    // The view takes its height from its content, not from the 820 px window: 28 above the card,
    // 384 for the card and 40 below make 452.
    EXPECT_EQ (view->getBounds(), juce::Rectangle<int> (0, 0, 1240, 452));
    EXPECT_EQ (view->cardComponent().getBounds(), juce::Rectangle<int> (60, 28, 1120, 384));

    auto& empty = view->emptyCardComponent();
    EXPECT_TRUE (empty.isVisible());
    EXPECT_EQ (empty.getBounds(), juce::Rectangle<int> (26, 52, 520, 240));
    EXPECT_TRUE (empty.getContent().body.contains ("checked against what orvonic.example published before it runs."));
    EXPECT_FALSE (view->clearButton().isVisible());
    EXPECT_TRUE (view->jobRows().empty());
    EXPECT_EQ (view->folderLink().getBounds().getPosition(), juce::Point<int> (26, 384 - 56));
}

TEST_F (DownloadsViewTest, ThreeJobsStackNewestFirstAndGrowThePage)
{
    auto first = addJob ("velm-verb", "Velm Verb", "1.4.2", 5 * mebibyte, into (State::Downloading, "Downloading"));
    auto second = addJob ("velm-tape", "Velm Tape", "2.1.0", 5 * mebibyte, into (State::Paused, "Paused"));
    auto third = addJob ("velm-keys", "Velm Keys", "1.2.0", 5 * mebibyte, into (State::Checking, "Checking the download"));

    // The margins of 28 and 40 around the card stay the same as on the empty page: 434 + 68 = 502.
    EXPECT_EQ (view->getHeight(), 502);
    EXPECT_EQ (view->cardComponent().getHeight(), 434);
    EXPECT_FALSE (view->emptyCardComponent().isVisible());

    auto& rows = view->jobRows();
    ASSERT_EQ (rows.size(), 3u);
    const int newestFirst[] = { third, second, first };

    for (int i = 0; i < 3; ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_EQ (rows[(size_t) i]->jobId(), newestFirst[i]);
        // Rows are 92 high with a gap of 8, so they start at 52, 152 and 252. The width is the
        // card's 1120 less 26 on either side.
        EXPECT_EQ (rows[(size_t) i]->getBounds(), juce::Rectangle<int> (26, 52 + 100 * i, 1068, 92));
    }

    // Nothing finished, failed or cancelled: nothing to clear, and no room kept for it.
    EXPECT_FALSE (view->clearButton().isVisible());
}

TEST_F (DownloadsViewTest, EachStateShowsItsButtonsOutlineStatusAndBar)
{
    // What is expected at the far right end of the progress bar: nothing drawn, only the faint
    // track, or the solid fill.
    enum class Bar
    {
        None,
        Track,
        Full
    };

    // An empty action or cancel text means that the button must be hidden. actionPrimary is looked
    // at only when there is an action.
    struct Case
    {
        const char* name;
        std::function<void (DownloadJob&)> shape;
        const char* action;
        bool actionPrimary;
        const char* cancel;
        juce::Colour outline, status;
        Bar barEnd;
    };

    auto ink = Palette::inkStrong;
    // The two Finished cases differ in the installed flag, which decides between offering "Install
    // again" and showing no button. The installed job also has all its bytes and still expects no
    // bar, so the state and not the byte count decides whether one is drawn.
    const Case cases[] = {
        { "downloading", into (State::Downloading, "Downloading", mebibyte, 2.5 * mebibyte), "Pause", false, "Cancel",
          ink, Palette::ink, Bar::Track },
        { "paused", into (State::Paused, "Paused", mebibyte), "Resume", true, "Cancel", ink, Palette::ink, Bar::Track },
        { "awaiting confirmation",
          into (State::AwaitingConfirmation, "This installer is not code signed yet, so Linux may warn you."),
          "Install anyway", true, "Cancel", Palette::sienna, Palette::ink, Bar::None },
        { "checking", into (State::Checking, "Checking the download", 5 * mebibyte), "", false, "", ink, Palette::ink,
          Bar::Full },
        { "installing", into (State::Installing, "Finish the steps in the installer window"), "", false, "", ink,
          Palette::ink, Bar::None },
        { "failed", into (State::Failed, "The site refused this download."), "Retry", true, "Remove", Palette::danger,
          Palette::danger, Bar::None },
        { "closed early",
          into (State::Finished, "Installer closed before finishing. The download is kept, so installing again is instant."),
          "Install again", true, "", ink, Palette::ink, Bar::None },
        { "installed", into (State::Finished, "Installed 1.4.2", 5 * mebibyte, 0.0, true), "", false, "", ink,
          Palette::sienna, Bar::None },
        { "cancelled", into (State::Cancelled, "Cancelled"), "", false, "", ink, Palette::ink, Bar::None },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Jobs from earlier cases stay in the queue, so the row is looked up by id and not by
        // position.
        auto id = addJob (juce::String ("velm-") + c.name, "Velm Verb", "1.4.2", 5 * mebibyte, c.shape);
        auto& row = rowFor (id);
        auto& action = row.actionButton();
        auto& cancel = row.cancelButton();

        EXPECT_EQ (action.isVisible(), juce::String (c.action).isNotEmpty());
        EXPECT_EQ (cancel.isVisible(), juce::String (c.cancel).isNotEmpty());

        if (action.isVisible())
        {
            EXPECT_EQ (action.getButtonText(), c.action);
            EXPECT_EQ (action.getStyle(), c.actionPrimary ? VelmButton::Style::Primary : VelmButton::Style::Secondary);
            EXPECT_GE (action.getWidth(), 90);
            EXPECT_EQ (action.getHeight(), 32);
            EXPECT_EQ (action.getY(), 22);
        }

        // Buttons are laid out from the right edge, 1068 - 12 = 1056. A visible cancel button ends
        // there and pushes the action button to 8 px left of itself; without one the action button
        // ends at 1056.
        auto right = row.getWidth() - 12;

        if (cancel.isVisible())
        {
            EXPECT_EQ (cancel.getButtonText(), c.cancel);
            EXPECT_EQ (cancel.getStyle(), VelmButton::Style::Secondary);
            EXPECT_EQ (cancel.getRight(), right);
            right = cancel.getX() - 8;
        }

        if (action.isVisible())
        {
            EXPECT_EQ (action.getRight(), right);
        }

        auto picture = pictureOf (row);
        auto w = row.getWidth();
        // The middle of the top edge lies on the outline, away from the corners and from any text.
        EXPECT_EQ (nearestOf (picture.getPixelAt (w / 2, 0), { Palette::inkStrong, Palette::sienna, Palette::danger }),
                   c.outline);
        // This area holds the status line. Its most opaque pixel is used because the soft edges of
        // glyphs are too faint to give a reliable colour.
        EXPECT_EQ (nearestOf (strongestPixel (picture, { 126, 38, 300, 32 }), { Palette::ink, Palette::sienna, Palette::danger }),
                   c.status);

        // A point 4 px inside the right margin. With 1 of 5 MiB loaded the fill ends at a fifth of
        // the bar and leaves the track bare here, while 5 of 5 MiB covers it.
        auto barEnd = picture.getPixelAt (w - 16, row.getHeight() - 11);

        switch (c.barEnd)
        {
            case Bar::None: EXPECT_LT (barEnd.getAlpha(), 0x10); break;
            case Bar::Track:
                EXPECT_GE (barEnd.getAlpha(), 0x10);
                EXPECT_LT (barEnd.getAlpha(), 0x40);
                break;
            case Bar::Full:
                EXPECT_GT (barEnd.getAlpha(), 0xf0);
                EXPECT_EQ (nearestOf (barEnd, { Palette::sienna, Palette::gold, Palette::inkStrong }), Palette::sienna);
                break;
        }
    }
}

TEST_F (DownloadsViewTest, RemoveThenClearFinishedTakesAFailedJobAway)
{
    show();
    auto kept = addJob ("velm-tape", "Velm Tape", "2.1.0", 5 * mebibyte, into (State::Paused, "Paused"));
    auto failed = addJob ("velm-verb", "Velm Verb", "1.4.2", 5 * mebibyte,
                          into (State::Failed, "The download stopped early. Retry to pick up where it stopped."));

    auto& clear = view->clearButton();
    ASSERT_TRUE (clear.isVisible());
    // The bottom 56 px of the card. With two jobs the card is 334 high, so the band runs from 278
    // to 334 and the 30 px button sits at 291, centred on 306.
    auto band = juce::Rectangle<int> (0, view->cardComponent().getHeight() - 56, 1120, 56);
    EXPECT_EQ (clear.getRight(), 26 + 1068);
    EXPECT_EQ (clear.getHeight(), 30);
    EXPECT_EQ (clear.getBounds().getCentreY(), band.getCentreY());
    // The link's width depends on its text, so both widths are set to 0 and only the position and
    // the height are compared.
    EXPECT_EQ (view->folderLink().getBounds().withWidth (0), band.withX (26).withWidth (0));

    rowFor (failed).cancelButton().triggerClick();
    // triggerClick only posts the click, so its effect needs the message loop. The row is looked
    // up anew on every check in case the rows were rebuilt meanwhile.
    waitUntil ([this, failed] { return rowFor (failed).job().state == State::Cancelled; });
    EXPECT_FALSE (rowFor (failed).cancelButton().isVisible());
    // Removing a failed job only cancels it. The row stays, and the clear button with it, until
    // the finished jobs are cleared.
    EXPECT_TRUE (clear.isVisible());

    clear.triggerClick();
    waitUntil ([this] { return view->jobRows().size() == 1; });
    EXPECT_EQ (view->jobRows()[0]->jobId(), kept);
    EXPECT_FALSE (clear.isVisible());
    // One row left: 100 px less than the 402 of two rows.
    EXPECT_EQ (view->getHeight(), 302);
}

TEST_F (DownloadsViewTest, ProgressUpdatesKeepTheRowsAndNewJobsRebuildThem)
{
    auto id = addJob ("velm-verb", "Velm Verb", "1.4.2", 5 * mebibyte, into (State::Downloading, "Downloading", mebibyte));
    // Keeps the plain addresses of the row and its button, to show later that an update changed
    // them in place and built no new ones.
    Row* row = view->jobRows()[0].get();
    auto* action = &row->actionButton();

    // The queue's own change message, through the state, reaches the page.
    state->downloads.apply (id, [] (DownloadJob& job) { job.downloadedBytes = 3 * mebibyte; });
    waitUntil ([row] { return row->job().downloadedBytes == 3 * mebibyte; });

    ASSERT_EQ (view->jobRows().size(), 1u);
    EXPECT_EQ (view->jobRows()[0].get(), row);
    EXPECT_EQ (&row->actionButton(), action);
    EXPECT_EQ (row->getParentComponent(), &view->cardComponent());

    // A SafePointer turns null when its component is deleted, so it can be read after the rebuild,
    // unlike the plain row pointer.
    juce::Component::SafePointer<Row> old (row);
    addJob ("velm-tape", "Velm Tape", "2.1.0", 5 * mebibyte, into (State::Paused, "Paused"));

    EXPECT_EQ (old.getComponent(), nullptr);
    ASSERT_EQ (view->jobRows().size(), 2u);
    // The new job goes on top, so the older one moves to index 1, in a new row that still shows
    // its 3 MiB.
    EXPECT_EQ (view->jobRows()[1]->jobId(), id);
    EXPECT_EQ (view->jobRows()[1]->job().downloadedBytes, 3 * mebibyte);
}

TEST_F (DownloadsViewTest, BecomingVisibleRevealsCaptionRowsAndEmptyCard)
{
    view->setVisible (true);

    auto& empty = view->emptyCardComponent();
    // Nothing has been ticked yet: becoming visible is enough to hide the card, so it cannot flash
    // up before it fades in.
    EXPECT_EQ (empty.getAlpha(), 0.0f);

    clock.tickAt (400.0, view->entrance());
    EXPECT_GT (empty.getAlpha(), 0.0f);
    EXPECT_LT (empty.getAlpha(), 1.0f);

    clock.tickAt (2000.0, view->entrance());
    EXPECT_EQ (empty.getAlpha(), 1.0f);
    // The entrance also moves the card, so its transform has to be back to none once it is fully
    // opaque.
    EXPECT_TRUE (empty.getTransform().isIdentity());

    view->setVisible (false);
    addJob ("velm-verb", "Velm Verb", "1.4.2", 5 * mebibyte, into (State::Paused, "Paused"));
    // The clock is set before the view is shown, so the second entrance starts at 3000 and the
    // tick at 5000 comes 2000 ms into it.
    clock.setMs (3000.0);
    view->setVisible (true);
    EXPECT_EQ (view->jobRows()[0]->getAlpha(), 0.0f);

    clock.tickAt (5000.0, view->entrance());
    EXPECT_EQ (view->jobRows()[0]->getAlpha(), 1.0f);
}

TEST_F (DownloadsViewTest, PicturesOfThePage)
{
    // Paints at double size on the page's canvas colour, as the image itself starts out
    // transparent.
    auto paintPage = [this]
    {
        auto image = juce::Image (juce::Image::ARGB, view->getWidth() * 2, view->getHeight() * 2, true);
        juce::Graphics g (image);
        g.fillAll (Palette::canvas);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        view->paintEntireComponent (g, true);
        return image;
    };

    show();
    // The empty page has to be saved before the first job is added.
    savePicture (paintPage(), "downloads-empty.png");

    // Every product queued below has its picture loaded except velm-mod, so the saved page also
    // shows a row without one.
    for (auto* slug : { "velm-verb", "velm-tape", "velm-comp", "velm-keys", "velm-drift", "velm-lab" })
        loadArtwork (slug);

    // Added from oldest to newest, so this job ends up at the bottom of the page and velm-verb at
    // the top.
    addJob ("velm-lab", "Velm Lab", "0.9.0", 3 * mebibyte, into (State::Finished, "Installed 0.9.0", 3 * mebibyte, 0, true));
    addJob ("velm-drift", "Velm Drift", "1.0.3", 4 * mebibyte,
            into (State::Failed, "The download stopped early. Retry to pick up where it stopped.", mebibyte));
    addJob ("velm-comp", "Velm Comp", "3.0.1", 6 * mebibyte,
            into (State::Finished, "Installer closed before finishing. The download is kept, so installing again is instant.",
                  6 * mebibyte));
    addJob ("velm-keys", "Velm Keys", "1.2.0", 180 * mebibyte,
            into (State::AwaitingConfirmation,
                  "This installer is not code signed yet, so Linux may warn you. Only install it if you expected that.",
                  180 * mebibyte));
    addJob ("velm-tape", "Velm Tape", "2.1.0", 12 * mebibyte, into (State::Paused, "Paused", 7 * mebibyte));
    addJob ("velm-mod", "Velm Mod", "0.4.0", 9 * mebibyte, into (State::Checking, "Checking the download", 9 * mebibyte));
    // 63 of about 150.4 MiB is some 42 percent, and at 2.5 MiB a second the rest would take about
    // 35 seconds.
    addJob ("velm-verb", "Velm Verb", "1.4.2", 157675520, into (State::Downloading, "Downloading", 63 * mebibyte,
                                                                 2.5 * mebibyte));
    // The view is already visible, so this only ticks the entrance again for the rows added since
    // the first picture.
    show();

    // Seven rows: 302 for the first and 100 for each of the other six.
    EXPECT_EQ (view->getHeight(), 902);
    savePicture (paintPage(), "downloads-jobs.png");
}
} // namespace velm::ui
