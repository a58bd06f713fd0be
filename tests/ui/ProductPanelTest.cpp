/*
 * Checks what a product panel shows and offers for a given product, installation, connection and
 * download job, and where it places the parts. Most tests shape a product from plugin(), put it
 * into the catalogue with add(), describe the disk with detect() and then open the panel. When the
 * panel is already open, broadcast() makes it take up the changed state. Rows, buttons and texts
 * are then read back, and clicks are made by calling a button's handler directly. The text rules
 * that need no panel are called as static functions.
 */
#include "ProductPanelFixture.h"
#include "site/Links.h"
#include "site/SiteConstants.h"
#include "ui/panel/ProductPanelFeature.h"

#include <gtest/gtest.h>

namespace velm::ui
{
namespace
{
using Style = VelmButton::Style;
using State = DownloadJob::State;

juce::String dot()
{
    // The dot is two UTF-8 bytes, which a plain juce::String from a char pointer would not decode.
    // The space after the second escape also ends it, since a hex escape takes in each hex digit
    // that follows.
    return juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "));
}

class ProductPanelTest : public test::ProductPanelFixture
{
};
} // namespace

//==============================================================================
TEST_F (ProductPanelTest, EveryBundleButTheUninstallerGetsARowTitledByItsFormat)
{
    auto product = plugin ("verb");
    // These come after the uninstaller in the bundle list, so leaving it out moves them up: the
    // fourth bundle becomes row 2. The rows must follow the order of the bundles without a gap.
    product.build->bundles.push_back ({ "Standalone", {}, "~/bin/verb", {}, {} });
    product.build->bundles.push_back ({ "AAX", {}, "~/aax/verb.aaxplugin", {}, {} });
    product.build->bundles.push_back ({ "CLAP", {}, "~/.clap/verb.clap", {}, {} });
    add (product);
    open ("verb");

    struct Expected
    {
        const char* title;
        const char* monogram;
    };

    const Expected rows[] = {
        { "VST3", "VST3" }, { "Audio Unit", "AU" }, { "Standalone app", "APP" }, { "AAX for Pro Tools", "AAX" },
        { "CLAP", "CLAP" },
    };

    // Stops the test on a wrong count, since row() throws for an index beyond the last row.
    ASSERT_EQ (panel.getFormatRows().size(), std::size (rows));

    for (size_t i = 0; i < std::size (rows); ++i)
    {
        SCOPED_TRACE (rows[i].title);
        EXPECT_EQ (row (i).getContent().title, rows[i].title);
        EXPECT_EQ (row (i).getContent().monogram, rows[i].monogram);
        EXPECT_EQ (row (i).getContent().subtitle, "Not installed");
        EXPECT_FALSE (row (i).button().isVisible());
    }

    EXPECT_TRUE (panel.getFormatsCaption().isVisible());
    EXPECT_EQ (panel.getFormatsCaption().getText(), ProductPanel::formatsCaptionText (computerName()));
}

TEST_F (ProductPanelTest, TheFormatsCaptionNamesThisComputer)
{
    EXPECT_EQ (ProductPanel::formatsCaptionText ("ada-laptop"), "Found on ada-laptop");
    // A name made of blanks counts as no name, so the caption never ends in "Found on" with
    // nothing after it.
    EXPECT_EQ (ProductPanel::formatsCaptionText (" "), "On this computer");

    // A product without a build has no rows, and no caption over them.
    auto product = plugin ("grain");
    product.build.reset();
    add (product);
    open ("grain");
    EXPECT_TRUE (panel.getFormatRows().empty());
    EXPECT_FALSE (panel.getFormatsCaption().isVisible());
}

TEST_F (ProductPanelTest, FoundFormatsShowTheirVersionFolderAndUpdate)
{
    add (plugin ("verb"));
    detect ("verb",
            { { "VST3", "/home/ada/.vst3/verb.vst3", "1.0.0", true }, { "AU", "~/.au/verb.component", "", false } });
    open ("verb");

    // The catalogue's build is 1.1.0 and the copy found is 1.0.0, so the row offers the update.
    // Its folder comes from the path that detection reported, /home/ada/.vst3, and not from the
    // bundle's own ~/.vst3.
    EXPECT_EQ (row (0).getContent().status, "Update to 1.1.0");
    EXPECT_EQ (row (0).getContent().subtitle, "Version 1.0.0" + dot() + "/home/ada/.vst3");
    // Detection has an entry for this format but did not find it, and that reads the same as
    // having no entry.
    EXPECT_EQ (row (1).getContent().status, "");
    EXPECT_EQ (row (1).getContent().subtitle, "Not installed");

    struct Case
    {
        const char* name;
        InstalledFormat found;
        juce::String status, subtitle;
    };

    // An update is announced only for a known version below 1.1.0: neither 1.2.0 nor an empty
    // version brings one up. Without a path the subtitle ends after the version, with no dot left
    // hanging.
    const Case cases[] = {
        { "current", { "VST3", "~/.vst3/verb.vst3", "1.1.0", true }, "", "Version 1.1.0" + dot() + "~/.vst3" },
        { "newer than the build",
          { "VST3", "~/.vst3/verb.vst3", "1.2.0", true },
          "",
          "Version 1.2.0" + dot() + "~/.vst3" },
        { "no version", { "VST3", "/opt/verb.vst3", "", true }, "", "Version unknown" + dot() + "/opt" },
        { "at the root", { "VST3", "/verb.vst3", "1.1.0", true }, "", "Version 1.1.0" + dot() + "/" },
        { "from an uninstall entry, without a path", { "VST3", "", "1.1.0", true }, "", "Version 1.1.0" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        detect ("verb", { c.found });
        broadcast();
        // The row is fetched again after each broadcast, because a changed installation may have
        // the rows built anew.
        EXPECT_EQ (row (0).getContent().status, c.status);
        EXPECT_EQ (row (0).getContent().subtitle, c.subtitle);
    }
}

TEST_F (ProductPanelTest, TheFolderOfAPathIsCutAtItsLastSlash)
{
    struct Case
    {
        const char* path;
        const char* folder;
    };

    // Only a forward slash cuts. A path without one, backslashes included, comes back whole, and a
    // slash in first place is kept, so that a file at the root gives "/" and not an empty folder.
    const Case cases[] = {
        { "/home/ada/.vst3/Velm Verb.vst3", "/home/ada/.vst3" },
        { "~/.vst3/Velm Verb.vst3", "~/.vst3" },
        { "/Velm Verb.vst3", "/" },
        { "Velm Verb.vst3", "Velm Verb.vst3" },
        { "C:\\Plugins\\Velm Verb.vst3", "C:\\Plugins\\Velm Verb.vst3" },
        { "", "" },
    };

    for (const auto& c : cases)
        EXPECT_EQ (ProductPanel::folderOf (c.path), c.folder) << c.path;
}

TEST_F (ProductPanelTest, UninstallShowsOnlyForAFoundFormatWithItsUninstaller)
{
    struct Case
    {
        const char* name;
        bool detected, found, uninstaller, shown;
    };

    // Both halves are needed: a format that was found and an uninstaller beside it. Either one
    // alone leaves the button hidden.
    const Case cases[] = {
        { "nothing detected", false, false, false, false },
        { "found with its uninstaller", true, true, true, true },
        { "found, uninstaller missing", true, true, false, false },
        { "uninstaller left behind", true, false, true, false },
    };

    add (plugin ("verb"));
    open ("verb");

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // Drops the previous case's answer, so that "nothing detected" really has no entry for the
        // product.
        state.installed.clear();

        if (c.detected)
            detect ("verb", { { "VST3", "~/.vst3/verb.vst3", "1.1.0", c.found } }, c.uninstaller);

        broadcast();
        EXPECT_EQ (panel.getUninstallButton().isVisible(), c.shown);
    }

    // The catalogue's uninstaller is not on disk, so the state says so instead of starting it.
    juce::String noticeTitle;
    state.onNotice = [&noticeTitle] (const juce::String& title, const juce::String&)
    {
        noticeTitle = title;
    };
    // The last case above left the button hidden, so the product is made installed again, this
    // time with detection claiming an uninstaller.
    detect ("verb", { { "VST3", "~/.vst3/verb.vst3", "1.1.0", true } });
    broadcast();
    panel.getUninstallButton().onClick();
    EXPECT_EQ (noticeTitle, "Uninstaller not found");
}

TEST_F (ProductPanelTest, ReinstallIsOfferedForAnInstalledProductWhileOnline)
{
    add (plugin ("verb"));
    detect ("verb", { { "VST3", "~/.vst3/verb.vst3", "1.1.0", true } });
    open ("verb");
    ASSERT_FALSE (panel.getActionButton().isVisible()); // "Installed" is no button here

    struct Case
    {
        const char* name;
        Connectivity connectivity;
        juce::String version;
        bool shown;
    };

    // Reinstalling needs a connection and a current version. At 1.0.0 the update takes its place,
    // so the two are not offered side by side.
    const Case cases[] = {
        { "installed, online", Connectivity::Online, "1.1.0", true },
        { "installed, offline", Connectivity::Offline, "1.1.0", false },
        { "installed, out of date", Connectivity::OutOfDate, "1.1.0", false },
        { "an update instead", Connectivity::Online, "1.0.0", false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        state.connectivity = c.connectivity;
        detect ("verb", { { "VST3", "~/.vst3/verb.vst3", c.version, true } });
        broadcast();
        EXPECT_EQ (panel.getReinstallButton().isVisible(), c.shown);
    }

    // Going offline after the button showed: the click checks again and queues nothing.
    state.connectivity = Connectivity::Online;
    detect ("verb", { { "VST3", "~/.vst3/verb.vst3", "1.1.0", true } });
    broadcast();
    // No broadcast follows, so the panel still shows what it offered online. The handler has to
    // ask the state itself and can't rely on the button being visible.
    state.connectivity = Connectivity::Offline;
    panel.getReinstallButton().onClick();
    EXPECT_TRUE (state.downloads.jobs().empty());

    state.connectivity = Connectivity::Online;
    panel.getReinstallButton().onClick();
    // Only what the job was queued with is checked. Its state is left out because the worker
    // changes that in its own time.
    auto job = state.downloads.latestJobFor ("verb");
    ASSERT_TRUE (job.has_value());
    EXPECT_TRUE (job->publicFree); // the product is free to the public
    EXPECT_EQ (job->build.version, "1.1.0");
}

TEST_F (ProductPanelTest, TheActionButtonIsThePrimaryActionOfTheProduct)
{
    struct Case
    {
        const char* name;
        std::function<void (Product&)> shape;
        bool installed;
        bool shown, enabled;
        juce::String text;
    };

    // Each shape changes a fresh 1.1.0 product that is free to the public. "Update" comes from the
    // 1.0.0 copy detected below and not from the product. An action that leads nowhere stays
    // visible but disabled, while a product without a build has no button at all.
    const Case cases[] = {
        { "install", [] (Product&) {}, false, true, true, "Install" },
        { "update", [] (Product&) {}, true, true, true, "Update" },
        { "buy keeps the primary look", [] (Product& p) { p.requiresAccount = true, p.price = "49"; }, false, true,
          true, "Buy" },
        { "pre-order", [] (Product& p) { p.status = "preorder", p.requiresAccount = true, p.price = "59"; }, false,
          true, true, "Pre-order" },
        { "coming soon without a page", [] (Product& p) { p.status = "coming_soon", p.productUrl = {}; }, false, true,
          false, "See what it does" },
        { "no build for this system", [] (Product& p) { p.build.reset(); }, false, false, false, {} },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto product = plugin ("verb");
        c.shape (product);
        // Replaces the product of the previous case, as the slug is the same, so no case inherits
        // another's price or status.
        add (product);
        state.installed.clear();

        if (c.installed)
            detect ("verb", { { "VST3", "~/.vst3/verb.vst3", "1.0.0", true } });

        open ("verb");
        auto& button = panel.getActionButton();
        EXPECT_EQ (button.isVisible(), c.shown);

        // What a hidden button says or looks like is left open.
        if (! c.shown)
            continue;

        EXPECT_EQ (button.isEnabled(), c.enabled);
        EXPECT_EQ (button.getButtonText(), c.text);
        EXPECT_EQ (button.getStyle(), Style::Primary);
    }

    // Pressing it installs: the free product is queued.
    add (plugin ("verb"));
    state.installed.clear();
    open ("verb");
    panel.getActionButton().onClick();
    EXPECT_TRUE (state.downloads.latestJobFor ("verb").has_value());
}

TEST_F (ProductPanelTest, AJobAwaitingConfirmationIsConfirmedByTheActionButton)
{
    auto product = add (plugin ("verb"));
    // The job is put into this state before the panel opens, so the first build of the card
    // already has to choose "Review" over "Install".
    auto id = addJob (product, State::AwaitingConfirmation);
    open ("verb");

    auto& button = panel.getActionButton();
    EXPECT_TRUE (button.isVisible());
    EXPECT_TRUE (button.isEnabled());
    EXPECT_EQ (button.getButtonText(), "Review");
    EXPECT_EQ (button.getStyle(), Style::Primary);

    // The click has to act on the waiting job. Falling through to the usual install would add a
    // second job for the same product.
    button.onClick();
    EXPECT_TRUE (state.downloads.isConfirmed (id));
    EXPECT_NE (state.downloads.job (id)->state, State::AwaitingConfirmation);
    EXPECT_EQ (state.downloads.jobs().size(), 1u); // no second download
}

//==============================================================================
TEST_F (ProductPanelTest, NotesFactsLinksAndThePlatformLineFollowTheRelease)
{
    auto changelog = site::changelogUrl();

    struct Case
    {
        const char* name;
        std::function<void (Product&)> shape;
        juce::String caption;
        juce::StringArray facts, links;
        juce::String platform;
    };

    // The newest release gives the caption and the facts, cut after five: seven notes leave "1" to
    // "5". Without notes the caption turns to "About" and the facts depend on the status, which
    // for a beta means none. A coming-soon or beta product without notes has no changelog link,
    // and a build without formats drops the dot along with the list.
    const Case cases[] = {
        { "released with notes",
          [] (Product& p) { p.releaseNotes[0].notes = { "1", "2", "3", "4", "5", "6", "7" }; },
          "What is new in 1.1.0",
          { "1", "2", "3", "4", "5" },
          { "Product page", "Full changelog" },
          "Linux, 64-bit (x86_64)" + dot() + "VST3, AU" },
        { "a build that lists no formats",
          [] (Product& p) { p.build->formats.clear(); },
          "What is new in 1.1.0",
          { "Lower CPU use at high sample rates.", "Sharper meters." },
          { "Product page", "Full changelog" },
          "Linux, 64-bit (x86_64)" },
        { "coming soon without notes",
          [] (Product& p)
          {
              p.status = "coming_soon";
              p.releaseNotes.clear();
              p.build.reset();
          },
          "About",
          { "In development, and not on pre-order yet", "When it ships, Orvo Velm lists it here to install",
            "Built for macOS first" },
          { "Product page" },
          "macOS at launch" },
        { "pre-order without notes",
          [] (Product& p)
          {
              p.status = "preorder";
              p.launchText = "in the spring";
              p.releaseNotes.clear();
              p.build.reset();
          },
          "About",
          { "Arrives in your library the day it ships, planned for in the spring",
            "Orvo Velm installs it for you on release day", "Runs on macOS 11 or later" },
          { "Product page", "Full changelog" },
          "macOS 11 or later at launch" },
        { "beta without notes",
          [] (Product& p)
          {
              p.status = "beta";
              p.releaseNotes.clear();
              p.build.reset();
          },
          "About",
          {},
          { "Product page" },
          "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto product = plugin ("verb");
        c.shape (product);
        add (product);
        // The panel is still open from the previous case. Opening the same slug again must show
        // the changed product and not keep the old texts.
        open ("verb");

        ASSERT_NE (panel.getNotesCaption(), nullptr);
        EXPECT_EQ (panel.getNotesCaption()->getText(), c.caption);
        EXPECT_EQ (factTexts(), c.facts);
        EXPECT_EQ (linkTexts(), c.links);
        ASSERT_NE (panel.getPlatformLine(), nullptr);
        EXPECT_EQ (panel.getPlatformLine()->getText(), c.platform);
        // Starts as true, so the check passes only if the line really reports that it takes no
        // clicks. A release on the line then lands on the card beneath it.
        bool clicks = true, childClicks = true;
        panel.getPlatformLine()->getInterceptsMouseClicks (clicks, childClicks);
        EXPECT_FALSE (clicks);
    }
}

TEST_F (ProductPanelTest, ThePreOrderFactLeavesOutAnUnknownLaunch)
{
    auto product = plugin ("mod");
    // No launch text is set, so the sentence has to end before "planned for".
    product.status = "preorder";
    product.releaseNotes.clear();
    add (product);
    open ("mod");
    EXPECT_EQ (factTexts()[0], "Arrives in your library the day it ships");
}

TEST_F (ProductPanelTest, TheValueLineFollowsTheLibraryStateThenTheCatalogue)
{
    using Feature = ProductPanel::Feature;

    struct Case
    {
        const char* name;
        std::function<void (Product&)> shape;
        juce::String held;
        juce::String value, note;
    };

    // What the library holds is looked at first: "subscribed" gives the membership line although
    // the price is 0. Next comes the status, and last the price. Whole prices have no decimals, so
    // "59" reads $59 while "49.5" reads $49.50. The regular price is noted when it differs, as 99
    // does from 79, but not when both are 49.5.
    const Case cases[] = {
        { "subscribed", [] (Product&) {}, "subscribed", "Vantry", "Included while your membership is active" },
        { "beta tester", [] (Product&) {}, "beta", "Beta", "For testers" },
        { "free to everyone", [] (Product&) {}, "free_public", "Free", "Nothing else needed, not even an account" },
        { "free with an account", [] (Product&) {}, "free_account", "Free", "With your account" },
        { "coming soon, launch known", [] (Product& p) { p.status = "coming_soon", p.launchText = "later this year"; },
          "available", "Coming soon", "later this year" },
        { "coming soon, no launch", [] (Product& p) { p.status = "coming_soon"; }, "available", "Coming soon",
          "Not on pre-order yet" },
        { "pre-ordered", [] (Product& p) { p.status = "preorder", p.launchText = "in May"; }, "preorder", "Pre-ordered",
          "Arrives in May" },
        { "pre-order on offer", [] (Product& p) { p.status = "preorder", p.price = "59", p.launchText = "in May"; },
          "available", "$59", "Arrives in May" },
        { "pre-order, no launch", [] (Product& p) { p.status = "preorder", p.price = "59"; }, "available", "$59", "" },
        { "on sale", [] (Product& p) { p.price = "79", p.regularPrice = "99"; }, "available", "$79",
          "$99 regular price" },
        { "cents", [] (Product& p) { p.price = "49.5", p.regularPrice = "49.5"; }, "owned", "$49.50", "" },
        { "no regular price", [] (Product& p) { p.price = "49"; }, "available", "$49", "" },
        { "no price", [] (Product& p) { p.price = {}; }, "owned", "", "" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        auto product = plugin ("verb");
        product.price = "0";
        c.shape (product);
        // Works on the product and the held state alone, so nothing is added to the catalogue or
        // opened here.
        auto line = Feature::valueLineFor (product, c.held);
        EXPECT_EQ (line.value, c.value);
        EXPECT_EQ (line.note, c.note);
    }
}

//==============================================================================
TEST_F (ProductPanelTest, TheCardIsLaidOutInThreeColumnsAboveItsFooter)
{
    // A reference into the catalogue's list, good as long as no further product is added. The
    // expected height below is worked out from this same product.
    auto& product = add (plugin ("verb"));
    open ("verb");

    // 1120 wide: columns of 371, 353 and 300 with 22 px between them and 26 px margins.
    auto header = ProductPanel::Feature::preferredHeight (&product, 371);
    // The left column sets the body height here: the header, a gap of 10 and a button row of 44.
    // The other 108 px of the card are margins of 26 above and below the body and a footer of 56.
    // The card is centred, (1240 - 1120) / 2 = 60, and its top is the 16 given to open().
    auto body = header + 10 + 44;
    EXPECT_EQ (panel.getCard().getBounds(), juce::Rectangle<int> (60, 16, 1120, body + 108));
    EXPECT_EQ (panel.getHeader().getBounds(), juce::Rectangle<int> (26, 26, 371, header));

    auto& action = panel.getActionButton();
    // The button is 38 px high in the row of 44, which leaves 3 px above and below. A short label
    // still gets 140 px.
    EXPECT_EQ (action.getBounds(),
               juce::Rectangle<int> (26, 26 + body - 44 + 3, juce::jmax (action.idealWidth(), 140), 38));

    EXPECT_EQ (panel.getFormatsCaption().getBounds(), juce::Rectangle<int> (419, 26, 353, 20));
    // The caption ends at 46 and the rows start 6 px below it. Each is 58 high with 4 px between
    // them, so the second starts at 52 + 58 + 4 = 114.
    EXPECT_EQ (row (0).getBounds(), juce::Rectangle<int> (419, 52, 353, 58));
    EXPECT_EQ (row (1).getBounds(), juce::Rectangle<int> (419, 114, 353, 58));
    EXPECT_EQ (panel.getNotesCaption()->getBounds(), juce::Rectangle<int> (794, 26, 300, 20));
    EXPECT_EQ (panel.getFacts()[0]->getBounds().getTopLeft(), juce::Point<int> (794, 52));

    auto& facts = panel.getFacts();
    // Facts wrap to heights that depend on the font, so positions below the first are derived from
    // the bottoms of those above. The links follow 12 px after the last fact, 38 high and 2 px
    // apart.
    auto linkTop = facts.back()->getBottom() + 12;
    EXPECT_EQ (facts[1]->getY(), facts[0]->getBottom() + 11);
    EXPECT_EQ (panel.getLinks()[0]->getBounds(), juce::Rectangle<int> (794, linkTop, 300, 38));
    EXPECT_EQ (panel.getLinks()[1]->getY(), linkTop + 40);

    // The footer is the last 56 px of the card. The close button, 30 high, sits 13 px below its
    // top and ends at the right margin, 1120 - 26 = 1094.
    auto band = body + 108 - 56;
    auto& close = panel.getCloseButton();
    EXPECT_EQ (close.getBounds(),
               juce::Rectangle<int> (1120 - 26 - close.idealWidth() - 6, band + 13, close.idealWidth() + 6, 30));
    // The platform line fills the height of the footer and stops 12 px short of the close button,
    // so a long list of formats can't run under it.
    EXPECT_EQ (panel.getPlatformLine()->getBounds(), juce::Rectangle<int> (26, band, close.getX() - 12 - 26, 56));
}

TEST_F (ProductPanelTest, WithoutButtonsTheHeaderTakesTheColumnAndALowPanelCapsTheCard)
{
    auto& product = add (plugin ("verb"));
    detect ("verb", { { "VST3", "~/.vst3/verb.vst3", "1.1.0", true } }, false);
    state.connectivity = Connectivity::Offline; // installed: no action, no reinstall, no uninstaller
    open ("verb");

    auto header = ProductPanel::Feature::preferredHeight (&product, 371);
    // With no button row the 44 px go away, and the gap of 10 that stood above it goes to the
    // header. The body is then header + 10.
    EXPECT_EQ (panel.getHeader().getBounds(), juce::Rectangle<int> (26, 26, 371, header + 10));
    EXPECT_EQ (panel.getCard().getHeight(), header + 10 + 108);

    // Content taller than the room gets the room (300 px at least) and the card clips it.
    panel.setSize (1240, 420);
    EXPECT_EQ (panel.getCard().getHeight(), 300 + 108);
    panel.setSize (1240, 16 + 132 + 320);
    EXPECT_EQ (panel.getCard().getHeight(), juce::jmin (320, header + 10) + 108);
}
} // namespace velm::ui
