/*
 * Tests the staff console by using it the way a person would. Helpers find visible buttons, chips
 * and fields by their text and call their click handlers; the tests then look at the view, the
 * confirmations asked for and the requests the site received. startAs signs in and builds the
 * view, unlockInBrowser takes it from locked to unlocked, and search fills the customer list, so
 * they are called in that order. Work that finishes later arrives through the message loop, which
 * pumpUntil keeps running until a condition holds.
 */
#include "core/StaffSupport.h"
#include "ui/admin/AdminView.h"
#include "ui/admin/StaffHandOver.h"
#include "ui/look/Palette.h"
#include "ui/look/VelmLookAndFeel.h"

namespace velm::ui
{
namespace
{
// Walks the tree depth first, a parent before its children. A hidden child is skipped with
// everything below it, so a button inside a hidden card is not found even if its own flag says
// visible. The root itself is neither checked nor collected.
template <typename Kind>
void collect (juce::Component& root, std::vector<Kind*>& found)
{
    for (auto* child : root.getChildren())
    {
        if (! child->isVisible())
            continue;

        if (auto* match = dynamic_cast<Kind*> (child))
            found.push_back (match);

        collect (*child, found);
    }
}

template <typename Kind>
std::vector<Kind*> visible (juce::Component& root)
{
    std::vector<Kind*> found;
    collect (root, found);
    return found;
}

// Returns the first match in tree order, or null if no visible button has exactly this text.
VelmButton* button (juce::Component& root, const juce::String& text)
{
    for (auto* candidate : visible<VelmButton> (root))
        if (candidate->getButtonText() == text)
            return candidate;

    return nullptr;
}

// Several chips can share a text, such as one "Remove" per tester; the first in tree order is
// taken.
RowChip* chip (juce::Component& root, const juce::String& text)
{
    for (auto* candidate : visible<RowChip> (root))
        if (candidate->getText() == text)
            return candidate;

    return nullptr;
}

// Goes by the hint rather than the content, so a field is still found after text was entered.
AdminTextField* field (juce::Component& root, const juce::String& hint)
{
    for (auto* candidate : visible<AdminTextField> (root))
        if (candidate->getHint() == hint)
            return candidate;

    return nullptr;
}

// Needs exactly one visible section of this type, so call it only while the console is unlocked.
// The view owns the section; the reference must not outlive it.
template <typename Section>
Section& section (juce::Component& root)
{
    auto found = visible<Section> (root);
    EXPECT_EQ (found.size(), 1u);
    return *found.front();
}

/** Pictures a person looks at; kept beside the test program. */
void saveSnapshot (juce::Component& component, const juce::String& name)
{
    // Drawn at twice the size for a sharper picture: a console 1240 wide gives an image 2480
    // pixels wide.
    juce::Image image (juce::Image::ARGB, component.getWidth() * 2, component.getHeight() * 2, true);

    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));
        // Painted first, because areas the component leaves undrawn would otherwise stay
        // transparent in the picture.
        g.fillAll (Palette::canvas);
        component.paintEntireComponent (g, false);
    }

    auto folder = juce::File::getSpecialLocation (juce::File::currentExecutableFile).getSiblingFile ("admin-snapshots");
    folder.createDirectory();
    auto file = folder.getChildFile (name + ".png");
    // juce::FileOutputStream appends to an existing file, so a picture from an earlier run has to
    // go first.
    file.deleteFile();
    juce::FileOutputStream out (file);
    ASSERT_TRUE (out.openedOk());
    juce::PNGImageFormat().writeImageToStream (image, out);
}

/** Answers every confirmation the way the test says, and remembers what it was asked. */
struct Answers
{
    // Refuses unless a test says otherwise, so nothing is confirmed by accident.
    bool goAhead = false;
    std::vector<StaffPrompt> asked;

    // The callback holds a pointer to this object, which must therefore outlive the view using it.
    // It answers before it returns, so a test can look at `asked` straight after the click.
    AdminActions::Confirm confirm()
    {
        return [this] (const StaffPrompt& prompt, juce::Component&, std::function<void (bool)> answer)
        {
            asked.push_back (prompt);
            answer (goAhead);
        };
    }
};

// Adds a signed-in program state and a console view to the staff fixture. Both stay empty until a
// test calls startAs, because the account decides what the console shows.
class AdminViewTest : public test::StaffFixture
{
protected:
    void SetUp() override
    {
        StaffFixture::SetUp();
        juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);
    }

    void TearDown() override
    {
        // The view refers to the state, so it goes first. The default look is cleared only after
        // that, and before the member it points to is destroyed.
        view.reset();
        state.reset();
        juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
        StaffFixture::TearDown();
    }

    // Runs the message loop in steps of 5 ms, at most 2000 of them, so a condition that is not met
    // fails the test after roughly ten seconds instead of hanging it. The condition is checked
    // before the first step, so one that already holds costs no time.
    void pumpUntil (const std::function<bool()>& done)
    {
        for (int i = 0; i < 2000 && ! done(); ++i)
            juce::MessageManager::getInstance()->runDispatchLoopUntil (5);

        ASSERT_TRUE (done());
    }

    /** A state signed in as `account` with the account read from the site, and the console on it. */
    void startAs (const std::string& account)
    {
        state = std::make_unique<AppState>();
        test::signInAs (state->auth, account);
        state->refresh();
        // The account must have been read before the view is built, since the first checks of the
        // tests expect the mode that follows from it.
        pumpUntil ([this] { return state->refreshing.load() == 0; });
        view = std::make_unique<AdminView> (*state);
        view->setConfirmation (answers.confirm());
        view->setSize (1240, view->preferredHeight (1240));
        // Plays the part of the page around the console: when the content changes its height, the
        // view gets the height it prefers at a width of 1240.
        view->onHeightChanged = [this] { view->setSize (1240, view->preferredHeight (1240)); };
    }

    void unlockInBrowser()
    {
        // Drops the link of an earlier unlock, so that the one read below belongs to this click;
        // one test unlocks twice.
        opener.forget();
        ASSERT_NE (button (*view, "Unlock in browser"), nullptr);
        button (*view, "Unlock in browser")->onClick();
        auto link = opener.openedLink();
        ASSERT_TRUE (link.has_value());
        test::answerInBrowser (server, *link, store::approveAsStaff);
        pumpUntil ([this] { return view->currentMode() == AdminView::Mode::unlocked; });
        // The mode changes before the lists are filled, so the beta and activity lists are waited
        // for separately. Tests can then read both without pumping.
        pumpUntil ([this] { return ! section<BetaSection> (*view).builds().empty(); });
        pumpUntil ([this] { return ! section<ActivitySection> (*view).entries().empty(); });
    }

    void search (const juce::String& text)
    {
        auto& customers = section<CustomerSection> (*view);
        field (*view, "E-mail address or name")->setText (text);
        button (*view, "Search")->onClick();
        // The status line mentions matches once the answer is in; until then the customer list
        // must not be read.
        pumpUntil ([&customers] { return customers.statusText().contains ("match"); });
    }

    VelmLookAndFeel lookAndFeel;
    test::StandInOpener opener { home.folder() };
    Answers answers;
    std::unique_ptr<AppState> state;
    std::unique_ptr<AdminView> view;
};
} // namespace

TEST_F (AdminViewTest, AccountWithoutStaffRightsGetsNoConsole)
{
    startAs (store::demoUserAccount);

    EXPECT_EQ (view->currentMode(), AdminView::Mode::notStaff);
    EXPECT_TRUE (visible<VelmButton> (*view).empty());
    EXPECT_TRUE (visible<AdminSection> (*view).empty());

    // "--page=admin" at start-up shows nothing and asks nothing.
    auto shown = false;
    EXPECT_FALSE (handOverToStaffConsole (*state, *view, [&shown] { shown = true; }, answers.confirm()));
    EXPECT_FALSE (shown);
    EXPECT_TRUE (answers.asked.empty());

    // Goes past the view straight to the state: the refusal must not depend on the button being
    // absent, and no token may be requested.
    state->unlockAdmin();
    EXPECT_FALSE (state->staff.isUnlocking());
    EXPECT_TRUE (requestsFor ("/token").empty());
}

TEST_F (AdminViewTest, LockedConsoleOffersTheUnlockAndCanStopWaiting)
{
    startAs (store::demoStaffAccount);
    EXPECT_EQ (view->currentMode(), AdminView::Mode::locked);
    EXPECT_NE (button (*view, "Unlock in browser"), nullptr);
    EXPECT_TRUE (visible<AdminSection> (*view).empty());
    saveSnapshot (*view, "console-locked");

    // The start-up hand-over shows the console and offers the unlock; a "no" starts nothing.
    auto shown = 0;
    auto show = [&shown] { ++shown; };
    // The return value tells that the console was taken over, not that the unlock was agreed to:
    // it is true after a "no" as well.
    EXPECT_TRUE (handOverToStaffConsole (*state, *view, show, answers.confirm()));
    EXPECT_EQ (shown, 1);
    ASSERT_EQ (answers.asked.size(), 1u);
    EXPECT_EQ (answers.asked[0].confirmLabel, "Unlock in browser");
    EXPECT_FALSE (state->staff.isUnlocking());

    answers.goAhead = true;
    EXPECT_TRUE (handOverToStaffConsole (*state, *view, show, answers.confirm()));
    pumpUntil ([this] { return view->currentMode() == AdminView::Mode::unlocking; });
    ASSERT_TRUE (opener.openedLink().has_value());
    // The link opened in the browser must ask for the staff scope, not for an ordinary sign-in.
    EXPECT_EQ (test::parameter (*opener.openedLink(), "scope"), "admin");

    // While it waits for the browser, the console is shown without asking again.
    EXPECT_TRUE (handOverToStaffConsole (*state, *view, show, answers.confirm()));
    // Three hand-overs so far, each showing the console, but only the first two asked: the third
    // found the unlock already under way.
    EXPECT_EQ (shown, 3);
    EXPECT_EQ (answers.asked.size(), 2u);
    saveSnapshot (*view, "console-unlocking");

    button (*view, "Stop waiting")->onClick();
    // Stopping takes effect through the message loop, so the mode is checked only after the unlock
    // has ended.
    pumpUntil ([this] { return ! state->staff.isUnlocking(); });
    EXPECT_EQ (view->currentMode(), AdminView::Mode::locked);
    EXPECT_FALSE (state->staff.isUnlocked());
}

TEST_F (AdminViewTest, UnlockedConsoleWithTheDemoData)
{
    startAs (store::demoStaffAccount);
    unlockInBrowser();
    search ("de");

    auto& customers = section<CustomerSection> (*view).customers();
    // "de" occurs in the first customer's surname and in the second one's e-mail address, so the
    // search covers both names and addresses.
    ASSERT_EQ (customers.size(), 2u);
    EXPECT_EQ (customers[0].name, "Carla Mendes");
    EXPECT_EQ (customers[1].email, "demo@orvonic.test");
    EXPECT_EQ (visible<RowChip> (*view).size(), 4u + 4u); // one per order, one per tester
    // The newest entry comes first, and the unlock itself is logged.
    EXPECT_EQ (section<ActivitySection> (*view).entries().front().summary, "Unlocked the staff console");

    // Two columns at the window's width; every card fits inside the page it asks for.
    auto& betaCard = section<BetaSection> (*view);
    auto& customerCard = section<CustomerSection> (*view);
    // Cards side by side share their top edge, with the beta card to the right of the customer
    // card.
    EXPECT_EQ (betaCard.getY(), customerCard.getY());
    EXPECT_GT (betaCard.getX(), customerCard.getRight());

    for (auto* card : visible<AdminSection> (*view))
        EXPECT_LE (card->getBottom(), view->getHeight());

    saveSnapshot (*view, "console-unlocked");

    view->setSize (720, view->preferredHeight (720));
    // At 720 there is room for one column only, so both cards start at the same left edge.
    EXPECT_EQ (betaCard.getX(), customerCard.getX());
    saveSnapshot (*view, "console-unlocked-narrow");

    // What cannot be searched for, or be a tester's address, is refused before anything is sent.
    view->setSize (1240, view->preferredHeight (1240));
    // The search for "de" has already sent a request, so the count is compared with its value
    // before the refused one.
    auto searches = requestsFor ("/admin/customers").size();
    field (*view, "E-mail address or name")->setText ("d");
    button (*view, "Search")->onClick();
    // Checked without pumping: the refusal happens inside the click itself.
    EXPECT_TRUE (customerCard.statusIsFailure());
    EXPECT_EQ (requestsFor ("/admin/customers").size(), searches);

    field (*view, "Tester's e-mail address")->setText ("not an address");
    button (*view, "Add tester")->onClick();
    EXPECT_TRUE (betaCard.statusIsFailure());
    // A malformed address is turned down before the confirmation, so the person is not asked about
    // a change that cannot be made.
    EXPECT_TRUE (answers.asked.empty());
    saveSnapshot (*view, "console-input-refused");
}

TEST_F (AdminViewTest, EveryChangeAsksFirstAndSendsOneRequestOnlyWhenConfirmed)
{
    startAs (store::demoStaffAccount);
    unlockInBrowser();
    search ("ada");

    // One change to make on the console. `act` runs twice, first refused and then confirmed, and
    // finds its control anew each time instead of keeping a pointer to it.
    struct Case
    {
        const char* what;
        std::string path;
        std::function<void()> act;
        const char* named;   ///< what the confirmation must name
        const char* logged;  ///< the activity log's line afterwards
    };

    // All cases share one console, so each one starts from what the earlier ones changed.
    const Case cases[] = {
        { "re-send an order e-mail", "/admin/orders/resend", [this] { chip (*view, "Re-send e-mail")->onClick(); },
          "ada.brandt@example.com", "Re-sent the e-mail of order 1042 to ada.brandt@example.com" },
        { "close a beta", "/admin/betas/state", [this] { button (*view, "Close beta")->onClick(); }, "Velm Lab",
          "Closed the beta of Velm Lab" },
        { "remove a tester", "/admin/betas/testers/remove", [this] { chip (*view, "Remove")->onClick(); },
          "demo@orvonic.test", "Removed demo@orvonic.test from the testers of Velm Lab" },
        { "add a tester", "/admin/betas/testers/add",
          [this]
          {
              field (*view, "Tester's e-mail address")->setText ("new.tester@example.com");
              button (*view, "Add tester")->onClick();
          },
          "new.tester@example.com", "Added new.tester@example.com to the testers of Velm Lab" },
        { "re-read the installers", "/admin/installers/reread",
          [this] { button (*view, "Re-read installers")->onClick(); }, "installer", "Re-read the installers" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        answers.asked.clear();
        answers.goAhead = false;
        c.act();
        // Exactly one question per click; a second one would also leave the count wrong here.
        ASSERT_EQ (answers.asked.size(), 1u);
        EXPECT_TRUE (answers.asked[0].message.contains (c.named)) << answers.asked[0].message;

        answers.goAhead = true;
        c.act();
        auto& activity = section<ActivitySection> (*view);
        // Waiting for the log line shows that the site has handled the change, so the requests can
        // be counted afterwards. The newest entry is in front, and only its beginning has to
        // match.
        pumpUntil ([&] { return ! activity.entries().empty() && activity.entries().front().summary.startsWith (c.logged); });

        // The cancelled attempt sent nothing: the one request is the confirmed one.
        EXPECT_EQ (requestsFor (c.path).size(), 1u);
    }

    saveSnapshot (*view, "console-after-changes");
}

TEST_F (AdminViewTest, LockingForgetsWhatTheSiteSent)
{
    startAs (store::demoStaffAccount);
    unlockInBrowser();
    search ("ada");
    ASSERT_FALSE (section<CustomerSection> (*view).customers().empty());

    button (*view, "Lock now")->onClick();
    // Locking needs no answer from the site, so the mode is checked without pumping.
    EXPECT_EQ (view->currentMode(), AdminView::Mode::locked);
    EXPECT_FALSE (state->staff.isUnlocked());
    EXPECT_TRUE (visible<AdminSection> (*view).empty());

    // The sections are not visible while locked, so only a second unlock can show that the old
    // results and the search text are gone.
    unlockInBrowser();
    EXPECT_TRUE (section<CustomerSection> (*view).customers().empty());
    EXPECT_EQ (field (*view, "E-mail address or name")->getText(), "");
}
} // namespace velm::ui
