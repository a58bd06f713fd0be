/*
 * Drives the settings page through its component tree and checks what it shows, what it stores and
 * where its parts sit. The helpers find parts by type or visible text and feed them mouse events
 * or button clicks. Asynchronous effects arrive through the message loop, so the tests pump that
 * loop until a condition holds. The page and the test share one AppState: a test changes the state
 * and sends a change message or refreshes the page, or presses a control and reads the state or
 * settings file back. The first fixture works on directly set records, while the second signs in
 * against a local store server and also paints whole-page pictures.
 */
#include "ui/settings/SettingsView.h"
#include "ImageProbe.h"
#include "TestClock.h"
#include "UiProbe.h"
#include "core/StoreFixture.h"
#include "support/TempHome.h"
#include "tools/store/AuthRoutes.h"
#include "tools/store/CatalogueRoutes.h"
#include "tools/store/TokenRegistry.h"
#include "ui/look/Palette.h"

#include <gtest/gtest.h>

namespace velm::ui
{
namespace
{
using Setting = SettingsView::Setting;

// Collects matches at any depth, a parent before its own descendants and siblings in child order.
// Callers rely on that order, both for picking the first card and for comparing the list of links.
// The pointers are borrowed from the tree and dangle once the page is destroyed.
template <typename Type>
std::vector<Type*> childrenOfType (juce::Component& parent)
{
    std::vector<Type*> found;

    for (auto* child : parent.getChildren())
    {
        if (auto* match = dynamic_cast<Type*> (child))
            found.push_back (match);

        auto below = childrenOfType<Type> (*child);
        found.insert (found.end(), below.begin(), below.end());
    }

    return found;
}

// Finds a row by its exact title, the first match winning. A missing title throws, which
// GoogleTest reports as a failure of the running test, so callers can use the reference without a
// check.
Setting& row (juce::Component& page, const juce::String& title)
{
    for (auto* setting : childrenOfType<Setting> (page))
        if (setting->getTitle() == title)
            return *setting;

    throw std::runtime_error ("no row " + title.toStdString());
}

// Insists on exactly one control of the type inside the row: with none or two, the test would be
// working on nothing or on an arbitrary one, so it throws instead.
template <typename Control>
Control& controlOf (Setting& setting)
{
    auto controls = childrenOfType<Control> (setting);

    if (controls.size() != 1)
        throw std::runtime_error ("no single control in " + setting.getTitle().toStdString());

    return *controls.front();
}

// Takes the first FeatureCard in tree order. at() throws on a page without one, where operator[]
// would be undefined behaviour.
FeatureCard& accountCard (juce::Component& page)
{
    return *childrenOfType<FeatureCard> (page).at (0);
}

LinkItem& link (juce::Component& page, const juce::String& text)
{
    for (auto* item : childrenOfType<LinkItem> (page))
        if (item->getText() == text)
            return *item;

    throw std::runtime_error ("no link " + text.toStdString());
}

/** A click at a point of the page, delivered to whatever the mouse would hit there. */
void clickAt (juce::Component& page, juce::Point<int> point)
{
    // getComponentAt honours visibility and each component's hitTest, so a point that a child
    // refuses falls through to what lies behind it. A failed ASSERT leaves only this helper; the
    // calling test carries on.
    auto* target = page.getComponentAt (point);
    ASSERT_NE (target, nullptr);

    // Mouse events carry positions relative to their receiver, so the page point is converted
    // first.
    auto local = target->getLocalPoint (&page, point).toFloat();
    target->mouseDown (test::mouseEventAt (*target, local));
    target->mouseUp (test::mouseEventAt (*target, local));
}

// Hands the item a mouse-up at its centre directly, with no hit test and no mouse-down. Use
// clickAt when it matters whether the point reaches the item at all.
void click (Clickable& item)
{
    item.mouseUp (test::mouseEventAt (item, item.getLocalBounds().getCentre().toFloat()));
}

/** A button's click as the user makes it, delivered through the message loop. */
void press (juce::Button& button)
{
    auto clicked = false;
    // The button's own handler is kept and called from the wrapper, so the page reacts as usual
    // while the flag records that the click arrived.
    auto before = button.onClick;
    button.onClick = [&]
    {
        clicked = true;

        if (before)
            before();
    };
    // triggerClick only posts a message, so nothing has happened yet when it returns.
    button.triggerClick();

    // Gives up after 500 rounds of 5 ms, about 2.5 seconds, so a click that never arrives fails
    // the test instead of hanging it.
    for (int i = 0; i < 500 && ! clicked; ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

    // Restored before the assertion can return, because the wrapper refers to locals of this
    // function.
    button.onClick = before;
    ASSERT_TRUE (clicked);
}

// Runs the message loop in 10 ms slices for at most 3000 rounds, about 30 seconds. The condition
// is evaluated once per round and again at the end, so it must be free of side effects. A timeout
// is recorded as a failure but does not stop the caller.
void pumpUntil (const std::function<bool()>& done)
{
    for (int i = 0; i < 3000 && ! done(); ++i)
        juce::MessageManager::getInstance()->runDispatchLoopUntil (10);

    EXPECT_TRUE (done());
}

// Puts the session and the account straight into the state, with no request made. The synchronous
// message means the page has already updated when this returns.
void signInWithoutTheSite (AppState& state, const juce::String& name, const juce::String& email)
{
    state.auth.storeTokens (juce::JSON::parse (R"({"access_token":"a","refresh_token":"r","expires_in":3600})"));
    state.account.displayName = name;
    state.account.email = email;
    state.sendSynchronousChangeMessage();
}

class SettingsViewTest : public ::testing::Test
{
protected:
    SettingsViewTest() { view.setSize (1240, 690); }

    // Members are built in this order and destroyed in reverse: the temporary home exists before
    // the state and outlives it, and the page goes before the state it refers to.
    velm::test::TempHome home;
    AppState state;
    SettingsView view {state};
};
} // namespace

TEST_F (SettingsViewTest, SignedOutTheWholeCardSignsInAndFollowsTheAttempt)
{
    auto& card = accountCard (view);
    EXPECT_EQ (card.getContent().monogram, "Orvo");
    EXPECT_EQ (card.getContent().eyebrow, "Account");
    EXPECT_EQ (card.getContent().title, "Not signed in");
    EXPECT_TRUE (card.getContent().body.startsWith ("Sign in"));
    EXPECT_EQ (card.getContent().linkLabel, "Sign in");
    EXPECT_FALSE (card.getContent().linkOnly);
    EXPECT_TRUE (card.hitTest (card.getWidth() / 2, 60));

    // Only the flag is set, so the waiting label can be checked without starting a real sign-in.
    state.signingIn = true;
    state.sendSynchronousChangeMessage();
    EXPECT_EQ (card.getContent().linkLabel, "Waiting for your browser");

    state.signingIn = false;
    state.sendSynchronousChangeMessage();
    EXPECT_EQ (card.getContent().linkLabel, "Sign in");
}

TEST_F (SettingsViewTest, SignedInTheCardNamesTheAccount)
{
    struct Case
    {
        const char* name;
        const char* title;
    };

    // The second case has no display name, and the title must then fall back to a general wording
    // instead of staying blank.
    for (const auto& c : {Case {"Ada Lovelace", "Ada Lovelace"}, Case {"", "Your account"}})
    {
        SCOPED_TRACE (c.title);
        signInWithoutTheSite (state, c.name, "ada@example.com");

        auto& texts = accountCard (view).getContent();
        EXPECT_EQ (texts.monogram, initials (state.account));
        EXPECT_EQ (texts.eyebrow, "Signed in");
        EXPECT_EQ (texts.title, c.title);
        EXPECT_EQ (texts.body, "ada@example.com");
        EXPECT_EQ (texts.linkLabel, "Sign out");
        EXPECT_TRUE (texts.linkOnly);
    }
}

TEST_F (SettingsViewTest, UpdateRowFollowsWhetherTheBuildCanUpdate)
{
    struct Case
    {
        const char* name;
        juce::String key;
        const char* description;
        bool enabled;
    };

    const Case cases[] = {
        {"the build's key", {}, "Orvo Velm also checks by itself once a day.", true},
        {"a key that is not one", "not-a-key", "Updates are turned off in this build.", false},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // The override has to be in place before the refresh that makes the row look at the key
        // again. It lasts for one round of the loop.
        velm::test::ScopedSite site ({{}, {}, {}, c.key});
        view.refresh();

        auto& updates = row (view, "Check for an update");
        EXPECT_EQ (updates.getDescription(), c.description);
        EXPECT_EQ (controlOf<VelmButton> (updates).getButtonText(), "Check now");
        EXPECT_EQ (controlOf<VelmButton> (updates).isEnabled(), c.enabled);
    }
}

TEST_F (SettingsViewTest, DownloadFolderShowsOnlyAFolderThatExists)
{
    auto chosen = home.folder().getChildFile ("Installers");
    chosen.createDirectory();
    // What the row must show whenever the stored value cannot be used.
    auto fallback = AppPaths::downloadsFolder().getFullPathName();

    struct Case
    {
        const char* name;
        juce::String stored;
        juce::String shown;
    };

    const Case cases[] = {
        {"an existing folder", chosen.getFullPathName(), chosen.getFullPathName()},
        {"nothing stored", "", fallback},
        {"a folder that is gone", home.folder().getChildFile ("Gone").getFullPathName(), fallback},
        {"a relative path", "Installers", fallback},
        {"a file", state.settings.file().getFullPathName(), fallback},
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        state.settings.setDownloadDir (c.stored);
        view.refresh();

        EXPECT_EQ (row (view, "Download folder").getDescription(), c.shown);
        // Falling back affects the display alone: the stored value stays as it was, even when it
        // names a folder that is gone.
        EXPECT_EQ (state.settings.downloadDir(), c.stored);
    }

    // Showing the default changed nothing on disk either.
    EXPECT_FALSE (state.settings.file().exists());
}

TEST_F (SettingsViewTest, ChangeKeepsOnlyAnExistingChosenFolder)
{
    auto chosen = home.folder().getChildFile ("Chosen Installers");
    chosen.createDirectory();

    juce::File offeredStart;
    std::function<void (const juce::File&)> answer;
    // Replaces the chooser with one that only remembers its callback, so the test decides when and
    // with what the dialog answers, after the button press has returned.
    view.chooseFolder = [&] (const juce::File& start, std::function<void (const juce::File&)> done)
    {
        offeredStart = start;
        answer = std::move (done);
    };
    auto& folderRow = row (view, "Download folder");

    struct Case
    {
        const char* name;
        juce::File result;
    };

    // Nothing is written for a cancel or a folder that vanished while the chooser was open.
    for (const auto& c : {Case {"cancelled", {}}, Case {"missing", home.folder().getChildFile ("Vanished")}})
    {
        SCOPED_TRACE (c.name);
        press (controlOf<VelmButton> (folderRow));
        ASSERT_TRUE (answer != nullptr);
        EXPECT_EQ (offeredStart, AppPaths::downloadsFolder());

        answer (c.result);
        EXPECT_EQ (state.settings.downloadDir(), "");
        EXPECT_FALSE (state.settings.file().exists());
        EXPECT_EQ (folderRow.getDescription(), AppPaths::downloadsFolder().getFullPathName());
        // Cleared so that the check after the next press proves that the press opened a new
        // chooser, not that an old callback was left over.
        answer = nullptr;
    }

    press (controlOf<VelmButton> (folderRow));
    ASSERT_TRUE (answer != nullptr);
    answer (chosen);

    EXPECT_EQ (folderRow.getDescription(), chosen.getFullPathName());
    // A second Settings object reads the file afresh, which shows that the choice reached the disk
    // and not just memory.
    EXPECT_EQ (Settings (state.settings.file()).downloadDir(), chosen.getFullPathName());

    // The next chooser starts where the installers now go.
    press (controlOf<VelmButton> (folderRow));
    EXPECT_EQ (offeredStart, chosen);
}

TEST_F (SettingsViewTest, TheChooserAnswersAPageThatIsGoneIntoNothing)
{
    std::function<void (const juce::File&)> answer;
    auto page = std::make_unique<SettingsView> (state);
    page->chooseFolder = [&] (const juce::File&, std::function<void (const juce::File&)> done)
    {
        answer = std::move (done);
    };

    press (controlOf<VelmButton> (row (*page, "Download folder")));
    // The page dies while its chooser is still open. The callback outlives it in the test and must
    // neither touch the page nor store the folder.
    page.reset();
    answer (home.folder());

    EXPECT_EQ (state.settings.downloadDir(), "");
}

TEST_F (SettingsViewTest, SwitchesWriteTheSettingsFileAtOnce)
{
    auto onDisk = [this]
    {
        // Loads the file anew on each call, so the comparisons below see saved values and not the
        // ones in memory.
        return Settings (state.settings.file()).snapshot();
    };

    press (controlOf<Toggle> (row (view, "Keep installers")));
    EXPECT_TRUE (state.settings.keepInstallers());
    // The values stand in the order keep installers, beta versions, download folder.
    EXPECT_EQ (onDisk(), (Settings::Values {true, false, ""}));

    press (controlOf<Toggle> (row (view, "Beta versions")));
    EXPECT_EQ (onDisk(), (Settings::Values {true, true, ""}));

    // Switching back off must leave the beta value alone, which shows that a write carries the
    // other settings along.
    press (controlOf<Toggle> (row (view, "Keep installers")));
    EXPECT_EQ (onDisk(), (Settings::Values {false, true, ""}));

    // The starting value is read, not assumed, so the test only demands that one press flips it.
    auto usage = state.usageEnabled();
    press (controlOf<Toggle> (row (view, "Share usage with Orvo")));
    EXPECT_EQ (state.usageEnabled(), ! usage);
    EXPECT_EQ (controlOf<Toggle> (row (view, "Share usage with Orvo")).getToggleState(), ! usage);
}

TEST_F (SettingsViewTest, RefreshSetsTheSwitchesWithoutWriting)
{
    // These setters change memory only. The refresh must then move the switches without running
    // their click handlers, since those write the file that is expected to be missing at the end.
    state.settings.setKeepInstallers (true);
    state.settings.setBetaUpdates (true);
    view.refresh();

    EXPECT_TRUE (controlOf<Toggle> (row (view, "Keep installers")).getToggleState());
    EXPECT_TRUE (controlOf<Toggle> (row (view, "Beta versions")).getToggleState());
    EXPECT_EQ (controlOf<Toggle> (row (view, "Share usage with Orvo")).getToggleState(), state.usageEnabled());
    EXPECT_FALSE (state.settings.file().exists());
}

TEST_F (SettingsViewTest, HelpLinksAndTheVersionLine)
{
    juce::StringArray texts;

    for (auto* item : childrenOfType<LinkItem> (view))
        texts.add (item->getText());

    EXPECT_EQ (texts.joinIntoString (" | "),
               "Open the log folder | Copy diagnostics for support | Changelog | Privacy policy | " + site::siteHost());

    auto versions = childrenOfType<FootLink> (view);
    // Has to be an ASSERT, as front() on an empty vector is undefined.
    ASSERT_EQ (versions.size(), 1u);
    EXPECT_EQ (versions.front()->getText(), "Orvo Velm 0.2.5");
}

TEST_F (SettingsViewTest, CopyingDiagnosticsSaysWhereToSendThem)
{
    juce::String copied;
    view.copyText = [&] (const juce::String& text)
    {
        copied = text;
    };

    // Without the main component nobody shows the notice; the text is still copied.
    click (link (view, "Copy diagnostics for support"));
    EXPECT_TRUE (copied.startsWith ("Orvo Velm 0.2.5\n"));

    juce::String title, body;
    state.onNotice = [&] (const juce::String& t, const juce::String& b)
    {
        title = t;
        body = b;
    };
    // Emptied so that the text checked below can only come from the second click.
    copied = {};
    click (link (view, "Copy diagnostics for support"));

    // Each call drops everything up to and including a line break, so two calls remove the first
    // two lines. The comparison therefore also demands that the sign-in line is the last one.
    EXPECT_EQ (copied.fromFirstOccurrenceOf ("\n", false, false).fromFirstOccurrenceOf ("\n", false, false),
               "Signed in: no\n");
    EXPECT_EQ (title, "Diagnostics copied");
    EXPECT_EQ (body, "Paste them into your email to " + site::supportEmail() + ".");
}

TEST_F (SettingsViewTest, LayoutAtTheWindowsWidth)
{
    auto cardOf = [] (juce::Component& c)
    {
        return c.getParentComponent()->getBounds();
    };
    auto& card = accountCard (view);

    // 60 px remain on either side, as 1240 - 2 x 60 = 1120. Below, 690 - 28 - 622 leaves 40 px.
    EXPECT_EQ (cardOf (card), juce::Rectangle<int> (60, 28, 1120, 622));
    EXPECT_EQ (card.getBounds(), juce::Rectangle<int> (26, 26, 348, 514));

    struct Placed
    {
        const char* title;
        juce::Rectangle<int> bounds;
    };

    // The rows begin 22 px right of the account card: 26 + 348 + 22 = 396. Rows of a group touch,
    // as 52 + 72 = 124, while the second group starts after a gap of 44 px: 124 + 72 + 44 = 240.
    const Placed rows[] = {
        {"Keep installers", {396, 52, 430, 72}},        {"Download folder", {396, 124, 430, 72}},
        {"Beta versions", {396, 240, 430, 72}},         {"Check for an update", {396, 312, 430, 72}},
        {"Share usage with Orvo", {396, 384, 430, 72}},
    };

    for (const auto& placed : rows)
    {
        SCOPED_TRACE (placed.title);
        EXPECT_EQ (row (view, placed.title).getBounds(), placed.bounds);
    }

    // Controls are placed relative to their row, flush with its right edge and centred in its
    // height: 334 + 96 = 430 and 20 + 32 + 20 = 72. The switch follows the same rule with 386 +
    // 44.
    EXPECT_EQ (controlOf<VelmButton> (row (view, "Download folder")).getBounds(),
               juce::Rectangle<int> (334, 20, 96, 32));
    EXPECT_EQ (controlOf<Toggle> (row (view, "Beta versions")).getBounds(), juce::Rectangle<int> (386, 20, 44, 32));
    // The third column again keeps 22 px of distance, 396 + 430 + 22 = 848, and ends 26 px inside
    // the panel, 848 + 246 = 1120 - 26.
    EXPECT_EQ (link (view, "Open the log folder").getBounds(), juce::Rectangle<int> (848, 52, 246, 38));
    EXPECT_EQ (link (view, site::siteHost()).getBounds(), juce::Rectangle<int> (848, 212, 246, 38));
    EXPECT_EQ (childrenOfType<FootLink> (view).front()->getBounds(), juce::Rectangle<int> (26, 566, 1068, 56));
}

TEST_F (SettingsViewTest, NarrowPagesCutEverythingToWhatFits)
{
    // The side margins of the full layout alone add up to 120 px, so at these widths plain
    // subtraction could give negative sizes. Width 0 is laid out as such but painted into an image
    // 1 px wide.
    for (int width : {0, 40, 64, 120, 300})
    {
        SCOPED_TRACE (width);
        view.setSize (width, 690);

        for (auto* child : childrenOfType<juce::Component> (view))
        {
            EXPECT_GE (child->getWidth(), 0);
            EXPECT_GE (child->getHeight(), 0);
        }

        // Painting at any width must not fail.
        test::paintedImage (juce::jmax (width, 1), 690,
                            [this] (juce::Graphics& g) { view.paintEntireComponent (g, true); });
    }
}

TEST_F (SettingsViewTest, TextOfARowStaysClearOfItsControl)
{
    // Declared before the row that keeps a pointer to it, so it is destroyed after the row.
    Toggle toggle;
    Setting setting ("A title long enough to run into the switch if nothing stopped it",
                     "And a description that is long enough to wrap onto a second line and then further still.",
                     &toggle);
    setting.setTag ("New");
    setting.setSize (300, 72);

    // Only the bottom line may cross into the control's slot and its 16 px margin.
    auto image = test::paintedImage (300, 72, [&] (juce::Graphics& g) { setting.paint (g); });
    // The switch takes the right 44 px and its margin 16 more, so text must end at x = 240. Height
    // 71 leaves out the last pixel row, where the bottom line runs. Only the row's own paint was
    // called, so the switch adds no ink here.
    EXPECT_TRUE (test::inkBounds (image, {300 - 60, 0, 60, 71}).isEmpty());
    // This check and the next prove that title and description were drawn at all; otherwise an
    // empty picture would pass the one above.
    EXPECT_FALSE (test::inkBounds (image, {0, 0, 240, 30}).isEmpty());
    EXPECT_FALSE (test::inkBounds (image, {0, 32, 240, 34}).isEmpty());
    EXPECT_EQ (toggle.getBounds(), juce::Rectangle<int> (256, 20, 44, 32));
}

TEST_F (SettingsViewTest, ShowingThePageRevealsItsPartsInOrder)
{
    // The clock must be set up before the page is shown, because showing it starts the entrance
    // that the test then steps through.
    test::TestClock clock;
    view.setVisible (true);

    auto& card = accountCard (view);
    auto& usage = row (view, "Share usage with Orvo");
    auto& lastLink = link (view, site::siteHost());
    EXPECT_EQ (card.getAlpha(), 0.0f);
    EXPECT_EQ (lastLink.getAlpha(), 0.0f);
    // The row itself is not faded in, unlike the card and the link.
    EXPECT_EQ (usage.getAlpha(), 1.0f);

    // The first part is in place after 70 + 550 x 0.625 ms; the thirteenth starts 12 x 40 ms later.
    clock.setMs (500.0);
    // The test clock stands still at 500 ms, but the new alpha is only applied while the message
    // loop runs. The card is done at about 414 ms, and the last link does not start before 70 +
    // 480 = 550 ms.
    pumpUntil ([&] { return card.getAlpha() == 1.0f; });
    EXPECT_EQ (lastLink.getAlpha(), 0.0f);

    // The last link needs until about 550 + 344 = 894 ms, so 1100 ms is past the end of the
    // entrance.
    clock.setMs (1100.0);
    pumpUntil ([&] { return lastLink.getAlpha() == 1.0f && lastLink.getTransform().isIdentity(); });
    EXPECT_TRUE (card.getTransform().isIdentity());
}
} // namespace velm::ui

//==============================================================================
namespace velm::ui
{
namespace
{
/** The page over a state signed in to the local store's demo account. */
class SettingsViewWithStoreTest : public velm::test::StoreFixture
{
protected:
    void SetUp() override
    {
        // The registry is shared by the whole process, so tokens left by an earlier test are
        // dropped here, and this test's own are dropped in TearDown.
        store::TokenRegistry::shared().reset();
        StoreFixture::SetUp();
        store::addCatalogueRoutes (server, server.origin());
        store::addAuthRoutes (server, server.origin());
    }

    void TearDown() override
    {
        // The page refers to the state and goes first. Both are gone before the base fixture tears
        // down what they talk to.
        view.reset();
        state.reset();
        StoreFixture::TearDown();
        store::TokenRegistry::shared().reset();
    }

    void signInAsTheDemoUser()
    {
        // Tokens come straight from the registry behind the store's routes, so the server accepts
        // them although no browser sign-in took place.
        auto tokens = store::TokenRegistry::shared().issueTokens();
        auto* answer = new juce::DynamicObject();
        answer->setProperty ("access_token", juce::String (tokens.accessToken));
        answer->setProperty ("refresh_token", juce::String (tokens.refreshToken));
        answer->setProperty ("expires_in", tokens.expiresIn);
        // juce::var takes a reference-counted hold on the raw object, which is why it is never
        // deleted by hand.
        state->auth.storeTokens (juce::var (answer));

        state->refresh();
        // Waits for both, the end of the running requests and an account name, since a count of
        // zero alone does not show that the account was loaded.
        pumpUntil ([this] { return state->refreshing == 0 && state->account.displayName.isNotEmpty(); });
    }

    /** The page as the window shows it, on the window's canvas, once its entrance is over. */
    juce::Image picture (test::TestClock& clock, double ms)
    {
        // Setting the visibility a component already has does nothing, so the page is hidden first
        // to make its entrance start again at the given time.
        view->setVisible (false);
        clock.setMs (ms);
        view->setVisible (true);
        // Two seconds are well past the entrance, whose last part settles after roughly 0.9
        // seconds.
        clock.setMs (ms + 2000.0);
        pumpUntil (
            [this]
            {
                for (auto* child : childrenOfType<juce::Component> (*view))
                    if (child->getAlpha() < 1.0f)
                        return false;

                return true;
            });

        juce::Image image (juce::Image::ARGB, view->getWidth(), view->getHeight(), true);
        juce::Graphics g (image);
        // The image starts out transparent, so the canvas colour is laid down before the page is
        // painted over it.
        g.fillAll (Palette::canvas);
        view->paintEntireComponent (g, true);
        return image;
    }

    static void save (const juce::Image& image, const juce::String& name)
    {
        auto file = juce::File::getCurrentWorkingDirectory().getChildFile ("snapshots").getChildFile (name);
        file.getParentDirectory().createDirectory();
        // FileOutputStream appends to an existing file, so a picture from an earlier run has to be
        // removed first.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        EXPECT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));
    }

    velm::test::TempHome home;
    // Held by pointer so that TearDown can destroy page and state early, in the order it needs.
    std::unique_ptr<AppState> state = std::make_unique<AppState>();
    std::unique_ptr<SettingsView> view = std::make_unique<SettingsView> (*state);
};
} // namespace

TEST_F (SettingsViewWithStoreTest, SignedInOnlyTheLinkSignsOut)
{
    view->setBounds (0, 0, 1240, 690);
    // An invisible page is never hit by getComponentAt, so the clicks below would find no target.
    view->setVisible (true);
    signInAsTheDemoUser();

    auto& card = accountCard (*view);
    EXPECT_EQ (card.getContent().title, "Demo User");
    EXPECT_EQ (card.getContent().body, "demo@orvonic.test");
    // The card's position is relative to its panel, so both offsets are added to get page
    // coordinates: 60 + 26 = 86 across and 28 + 26 = 54 down.
    auto origin = card.getParentComponent()->getPosition() + card.getPosition();

    clickAt (*view, origin + juce::Point<int> (card.getWidth() / 2, card.getHeight() / 2));
    // On the same line as the link but 30 px from the right edge, which shows that only the link's
    // text reacts and not the full width of its line.
    clickAt (*view, origin + juce::Point<int> (card.getWidth() - 30, card.getHeight() - 27));
    EXPECT_TRUE (state->auth.isSignedIn());

    clickAt (*view, origin + juce::Point<int> (40, card.getHeight() - 27));
    // Signing out finishes later, through the message loop, so the test waits for the session to
    // end and for the card to show it.
    pumpUntil ([&] { return ! state->auth.isSignedIn() && card.getContent().title == "Not signed in"; });
    EXPECT_EQ (server.countRequests (api ("/revoke")), 1u);
}

TEST_F (SettingsViewWithStoreTest, PicturesOfThePageSignedOutAndIn)
{
    test::TestClock clock;
    view->setBounds (0, 0, 1240, 690);

    auto signedOut = picture (clock, 1000.0);
    save (signedOut, "settings-signed-out.png");

    signInAsTheDemoUser();
    state->settings.setKeepInstallers (true);
    state->settings.setDownloadDir (home.folder().getFullPathName());
    // Starts at 10000 ms, after the first picture's end at 3000 ms, so the clock never runs
    // backwards.
    auto signedIn = picture (clock, 10000.0);
    save (signedIn, "settings-signed-in.png");

    // The keep-installers switch is on in the second picture: its track turned amber.
    auto& toggle = controlOf<Toggle> (row (*view, "Keep installers"));
    // Ten pixels left of the middle of a 44 px switch, at x = 12, the sample falls on the track.
    // The same page point is read in both pictures.
    auto centre = view->getLocalPoint (&toggle, toggle.getLocalBounds().getCentre()) + juce::Point<int> (-10, 0);
    EXPECT_EQ (signedIn.getPixelAt (centre.x, centre.y), Palette::accent);
    EXPECT_NE (signedOut.getPixelAt (centre.x, centre.y), Palette::accent);
}
} // namespace velm::ui
