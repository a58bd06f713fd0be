/*
 * Shows the preferences, the account and the help links on one card and writes changes back
 * through the shared application state. refresh() is the one path from state to screen: it runs on
 * construction, on each state change, when the page is shown and after a folder choice. The
 * controls go the other way, with handlers that store the new value or call the state. The folder
 * chooser answers later, possibly after the page has gone, so its callbacks hold a SafePointer
 * instead of a plain this.
 */
#include "ui/settings/SettingsView.h"

#include "site/Links.h"
#include "site/SiteConstants.h"
#include "state/Diagnostics.h"
#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/look/Surfaces.h"
#include "ui/look/TextLayout.h"
#include "update/Updater.h"

namespace velm::ui
{
namespace
{
constexpr int pageHeight = 690;
constexpr int margin = 26;
constexpr int footerHeight = 56;
constexpr int columnGap = 22;
constexpr int captionHeight = 20;
constexpr int rowHeight = 72;
constexpr int linkHeight = 38;

juce::Font linkFont()
{
    return uiFont (12.0f, FontWeight::ExtraBold, 0.12f);
}
} // namespace

//==============================================================================
SettingsView::Setting::Setting (const juce::String& titleText, const juce::String& descriptionText,
                                juce::Component* controlToUse, int controlSlotWidth)
    : title (titleText), description (descriptionText), control (controlToUse), controlWidth (controlSlotWidth)
{
    // The row is drawn from a cached image, so a change to its texts shows up only after a
    // repaint(); both setters below call it.
    setBufferedToImage (true);

    // Adding the control as a child needs a constructed component, so the owner has to declare it
    // before the row.
    if (control != nullptr)
        addAndMakeVisible (control);
}

void SettingsView::Setting::setDescription (const juce::String& newDescription)
{
    // refresh() sets descriptions on every state change; leaving early for an equal text keeps the
    // cached image valid.
    if (newDescription == description)
        return;

    description = newDescription;
    repaint();
}

void SettingsView::Setting::setTag (const juce::String& newTag)
{
    if (newTag == tag)
        return;

    tag = newTag;
    repaint();
}

void SettingsView::Setting::paint (juce::Graphics& g)
{
    auto w = (float) getWidth();
    auto h = (float) getHeight();

    g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x12));
    g.fillRect (0.0f, h - 1.0f, w, 1.0f);

    // Text stops 16 px short of the control. A 400 px row with the default 44 px control leaves
    // 340 px. The slot is kept free even when the control is null.
    auto textArea = w - juce::jmin (w, (float) controlWidth + 16.0f);
    auto band = juce::jmin (h, 30.0f);
    auto titleFont = uiFont (14.0f, FontWeight::Bold, 0.0f);

    g.setColour (Palette::inkStrong);
    g.setFont (titleFont);
    g.drawText (title, juce::Rectangle<float> (0.0f, 8.0f, textArea, band - 8.0f), juce::Justification::centredLeft,
                true);

    if (tag.isNotEmpty())
    {
        // The tag follows the measured title. A title that fills the text area leaves it a width
        // of 0 instead of a negative one.
        auto x = textWidth (titleFont, title) + 12.0f;
        g.setColour (Palette::dangerBright);
        g.setFont (uiFont (11.5f, FontWeight::Bold, 0.0f));
        g.drawText (tag, juce::Rectangle<float> (x, 8.0f, juce::jmax (textArea - x, 0.0f), band - 8.0f),
                    juce::Justification::centredLeft, true);
    }

    // Two lines of 17 px starting at 32 end at 66, inside a 72 px row and clear of the rule on its
    // last pixel.
    drawWrapped (g, description, {0.0f, band + 2.0f, textArea, juce::jmax (h - band - 2.0f, 0.0f)},
                 uiFont (12.5f, FontWeight::Regular, 0.0f), Palette::ink.withAlpha ((juce::uint8) 0x94), 2, 17.0f);
}

void SettingsView::Setting::resized()
{
    // Flush right and centred: a 72 px row puts the 32 px control at y = 20.
    if (control != nullptr)
        control->setBounds (getWidth() - controlWidth, (getHeight() - 32) / 2, controlWidth, 32);
}

//==============================================================================
SettingsView::AccountCard::AccountCard() : Clickable (0.3f) {}

void SettingsView::AccountCard::setTexts (const Texts& newTexts)
{
    if (newTexts == texts)
        return;

    texts = newTexts;
    repaint();
}

// Decides which points belong to the card. Without linkOnly, or with no link text, the whole card
// is clickable; otherwise a point outside the link's band falls through to whatever lies behind,
// so a click on the name or address does not sign the user out.
bool SettingsView::AccountCard::hitTest (int x, int y)
{
    if (! texts.linkOnly || texts.link.isEmpty())
        return true;

    // A band up to 30 px tall around the link row at the card's foot.
    auto c = juce::jmax (getHeight() - 36, 0);
    // For a card 514 px high c is 478 and m is 18, so the band covers y from 472 up to, but not
    // including, 502.
    auto m = juce::jmin (c, 18);
    // Measured in upper case and in the same font as paint() uses; a change to the drawn label has
    // to be made here as well or the band no longer fits it.
    auto linkWidth = textWidth (linkFont(), texts.link.toUpperCase());

    return 13 < x && (float) x < linkWidth + 54.0f && c + 12 - m <= y && y < c + 24;
}

void SettingsView::AccountCard::paint (juce::Graphics& g)
{
    auto a = hoverAmount();
    auto w = (float) getWidth();
    auto h = (float) getHeight();

    paintRaisedSurface (g, {2.0f, 3.5f - 3.0f * a, juce::jmax (w - 4.0f, 0.0f), juce::jmax (h - 4.0f, 0.0f)}, a);

    const auto x = 22.0f;
    auto column = juce::jmax (w - 44.0f, 0.0f);
    // Hovering lifts the surface and its contents together by up to 3 px, so the text does not
    // slide against the card.
    auto y = 21.5f - 3.0f * a;
    // Taken before y starts moving; the link row hangs from this edge while the other parts stack
    // down from the top.
    auto bottom = y + juce::jmax (h - 40.0f, 0.0f);
    // Height left for the stacked parts, 0 once y has passed the bottom. On a card that is too low
    // they shrink to nothing instead of getting negative sizes.
    auto rest = [&]
    {
        return juce::jmax (bottom - y, 0.0f);
    };

    if (texts.monogram.isNotEmpty())
    {
        auto size = juce::jmin (column, 64.0f);
        auto disc = juce::jmin (rest(), 64.0f);
        paintAmberDisc (g, {x, y, size, disc}, texts.monogram);
        y += disc;
        y += juce::jmin (rest(), 16.0f);
    }

    auto eyebrow = juce::jmin (rest(), 16.0f);
    paintEyebrow (g, texts.eyebrow, {x, y, column, eyebrow}, Palette::sienna);
    y += eyebrow;
    y += juce::jmin (rest(), 6.0f);

    y += drawWrapped (g, texts.title, {x, y, column, rest()}, uiFont (21.0f, FontWeight::ExtraBold, -0.02f),
                      Palette::inkStrong, 2, 24.0f);
    y += 6.0f;

    drawWrapped (g, texts.body, {x, y, column, rest()}, uiFont (13.5f, FontWeight::Regular, 0.0f),
                 Palette::ink.withAlpha ((juce::uint8) 0xbd), 5, 20.0f);

    if (texts.link.isEmpty())
        return;

    auto label = texts.link.toUpperCase();
    auto font = linkFont();
    auto labelWidth = textWidth (font, label);
    juce::Rectangle<float> row (x, bottom - 18.0f, column, 18.0f);

    g.setColour (Palette::sienna);
    g.setFont (font);
    g.drawText (label, row, juce::Justification::bottomLeft, false);
    // The arrow starts 6 px after the label and slides 5 px further as the hover amount reaches 1,
    // on top of the lift of the card.
    g.drawText (juce::String::charToString ((juce::juce_wchar) 0x2192),
                row.withTrimmedLeft (labelWidth + 6.0f + 5.0f * a), juce::Justification::bottomLeft, false);
}

//==============================================================================
void SettingsView::Panel::paint (juce::Graphics& g)
{
    auto w = (float) getWidth();
    auto h = (float) getHeight();
    auto e = juce::jmin (h, (float) footerHeight);

    paintCardSurface (g, getLocalBounds().toFloat(), 20.0f);
    // The band is inset by 1 px at the sides and the bottom, and its radius is 19 against the
    // card's 20, so the card's edge stays visible around it.
    paintFooterBand (g, {1.0f, h - e, juce::jmax (w - 2.0f, 0.0f), juce::jmax (e - 1.0f, 0.0f)}, 19.0f);
}

//==============================================================================
SettingsView::SettingsView (AppState& appState) : state (appState)
{
    addAndMakeVisible (card);

    // These are children of the card and not of the page, so the bounds set in resized() are
    // relative to the card's corner.
    for (auto* child : std::initializer_list<juce::Component*> {&account, &downloadsCaption, &keepInstallersRow,
                                                                &downloadFolderRow, &updatesCaption, &betaRow,
                                                                &updateRow, &usageRow, &aboutCaption, &versionLine})
        card.addAndMakeVisible (child);

    for (auto& link : links)
        card.addAndMakeVisible (link);

    links[logFolder].setText ("Open the log folder");
    links[diagnostics].setText ("Copy diagnostics for support");
    links[changelog].setText ("Changelog");
    links[privacyPolicy].setText ("Privacy policy");
    links[siteHome].setText (site::siteHost());

    for (int i = 0; i < linkCount; ++i)
        links[(size_t) i].onClick = [this, i]
        {
            followLink ((Link) i);
        };

    // The switches carry no text of their own; screen readers name them by their rows.
    keepInstallersSwitch.setTitle (keepInstallersRow.getTitle());
    betaSwitch.setTitle (betaRow.getTitle());
    usageSwitch.setTitle (usageRow.getTitle());

    versionLine.setText (juce::String (identity::applicationName) + " " + identity::applicationVersion);
    // Plain text in the link's look: no hand cursor, no hover.
    versionLine.setInterceptsMouseClicks (false, false);

    // Asks for the sign-in state at the moment of the click, so the action does not depend on the
    // texts the card shows.
    account.onClick = [this]
    {
        if (state.auth.isSignedIn())
            state.signOut();
        else
            state.signIn();
    };

    // Storing and saving are two steps here: without save() the new value would not be written out
    // by this handler.
    keepInstallersSwitch.onClick = [this]
    {
        state.settings.setKeepInstallers (keepInstallersSwitch.getToggleState());
        state.settings.save();
    };

    betaSwitch.onClick = [this]
    {
        state.settings.setBetaUpdates (betaSwitch.getToggleState());
        state.settings.save();
    };

    usageSwitch.onClick = [this]
    {
        // Goes through the state rather than straight to the settings, unlike the two switches
        // above, and refresh() reads it back the same way.
        state.setUsageEnabled (usageSwitch.getToggleState());
    };
    changeButton.onClick = [this]
    {
        changeDownloadFolder();
    };
    checkButton.onClick = []
    {
        updater::check (true);
    };

    // Installed as replaceable functions so that the dialog and the clipboard can be swapped out
    // after construction.
    chooseFolder = [this] (const juce::File& startFolder, std::function<void (const juce::File&)> done)
    {
        launchFolderChooser (startFolder, std::move (done));
    };
    copyText = [] (const juce::String& text)
    {
        juce::SystemClipboard::copyTextToClipboard (text);
    };

    // Paired with the removal in the destructor; a listener left registered would be called after
    // the page is gone.
    state.addChangeListener (this);
    refresh();
}

SettingsView::~SettingsView()
{
    state.removeChangeListener (this);
}

int SettingsView::preferredHeight() const
{
    return pageHeight;
}

// Checks the stored folder on every call. If it has been deleted or its drive is absent, the
// default is returned while the setting stays as it is, so the choice applies again once the
// folder is back.
juce::File SettingsView::downloadFolder() const
{
    auto stored = state.settings.downloadDir();

    // A relative path names no folder of its own; only an absolute one is honoured.
    if (stored.isNotEmpty() && juce::File::isAbsolutePath (stored) && juce::File (stored).isDirectory())
        return juce::File (stored);

    return AppPaths::downloadsFolder();
}

// Copies state into the controls. The switches are set without notification so that reading a
// value does not run their handlers and save it again.
void SettingsView::refresh()
{
    keepInstallersSwitch.setToggleState (state.settings.keepInstallers(), juce::dontSendNotification);
    betaSwitch.setToggleState (state.settings.betaUpdates(), juce::dontSendNotification);
    usageSwitch.setToggleState (state.usageEnabled(), juce::dontSendNotification);

    downloadFolderRow.setDescription (downloadFolder().getFullPathName());

    auto updates = updater::updatesEnabled();
    updateRow.setDescription (updates ? "Orvo Velm also checks by itself once a day."
                                      : "Updates are turned off in this build.");
    checkButton.setEnabled (updates);

    refreshAccount();
    resized();
    card.repaint();
}

// Builds the texts from scratch each time, so nothing from a previous account stays behind.
// linkOnly keeps its default of false when signed out, which makes the whole card start the
// sign-in. setTexts() skips the repaint when nothing differs.
void SettingsView::refreshAccount()
{
    AccountCard::Texts texts;

    if (state.auth.isSignedIn())
    {
        texts.monogram = initials (state.account);
        texts.eyebrow = "Signed in";
        texts.title =
            state.account.displayName.isNotEmpty() ? state.account.displayName : juce::String ("Your account");
        texts.body = state.account.email;
        texts.link = "Sign out";
        texts.linkOnly = true;
    }
    else
    {
        texts.monogram = "Orvo";
        texts.eyebrow = "Account";
        texts.title = "Not signed in";
        texts.body = "Sign in with your Orvonic store account to install your plugins and keep them up to date.";
        texts.link = state.signingIn ? "Waiting for your browser" : "Sign in";
    }

    account.setTexts (texts);
}

// Lays the card out in three columns from the width alone; the height comes from pageHeight, so
// the page should be given preferredHeight(). A width of 1200 gives a card of 1120 x 622 at x =
// 40, with 1068 x 514 inside the margins above the footer.
void SettingsView::resized()
{
    auto width = getWidth();
    auto cardWidth = juce::jmax (juce::jmin (width - 64, 1120), 0);
    card.setBounds ((width - cardWidth) / 2, 28, cardWidth, pageHeight - 68);

    auto inner = juce::jmax (card.getWidth() - 2 * margin, 0);
    auto innerHeight = juce::jmax (card.getHeight() - footerHeight - 2 * margin, 0);
    // 44 is the two column gaps, taken off before the fractions apply. With 1068 inside, the
    // shares of 1024 are 348 for the first column and 246 for the third.
    auto share = [inner] (double fraction)
    {
        return juce::jmax (juce::roundToInt (fraction * (inner - 44)), 0);
    };

    auto first = juce::jmin (inner, share (0.34));
    auto rest = inner - first;
    // Each gap and column is cut to what is left, so a narrow card ends in zero widths and not
    // negative ones. In the example 698 remain after the first gap, the middle column gets 698 -
    // 246 - 22 = 430, and the columns start at 26, 396 and 848.
    rest -= juce::jmin (rest, columnGap);
    auto third = juce::jmin (rest, share (0.24));
    auto secondGap = juce::jmin (rest - third, columnGap);
    auto second = rest - third - secondGap;
    auto secondX = margin + inner - rest;
    auto thirdX = secondX + second + secondGap;
    auto bottom = margin + innerHeight;

    account.setBounds (margin, margin, first, innerHeight);

    // Column 2 stacks from the top; every height is cut to what is left of the column.
    auto y = margin;
    auto stack = [&] (juce::Component* child, int height, int gapAfter)
    {
        auto cut = juce::jlimit (0, height, bottom - y);

        if (child != nullptr)
            child->setBounds (secondX, y, second, cut);

        y += cut;
        y += juce::jlimit (0, gapAfter, bottom - y);
    };

    // At full height the rows and gaps add up to 430, from 26 to 456, well above the column's end
    // at 540. A further 72 px row still fits; a second one would be cut short.
    stack (&downloadsCaption, captionHeight, 6);
    stack (&keepInstallersRow, rowHeight, 0);
    stack (&downloadFolderRow, rowHeight, 18);
    stack (&updatesCaption, captionHeight, 6);
    stack (&betaRow, rowHeight, 0);
    stack (&updateRow, rowHeight, 0);
    stack (&usageRow, rowHeight, 0);

    aboutCaption.setBounds (thirdX + 10, margin, juce::jmax (third - 10, 0), captionHeight);

    // The links start below the caption at 26 + 20 + 6 = 52 and repeat every 40 px, so the fifth
    // begins at 212.
    for (size_t i = 0; i < links.size(); ++i)
        links[i].setBounds (thirdX, 52 + (int) i * (linkHeight + 2), third, linkHeight);

    versionLine.setBounds (margin, card.getHeight() - footerHeight, juce::jmax (card.getWidth() - 2 * margin, 0),
                           footerHeight);
}

void SettingsView::visibilityChanged()
{
    if (! isVisible())
        return;

    // Re-reads before the entrance starts, so the parts come in with current texts. Hiding the
    // page returns above and starts nothing.
    refresh();
    entrance.start ({&account, &downloadsCaption, &updatesCaption, &keepInstallersRow, &downloadFolderRow, &betaRow,
                     &updateRow, &aboutCaption, &links[logFolder], &links[diagnostics], &links[changelog],
                     &links[privacyPolicy], &links[siteHome]});
}

void SettingsView::changeListenerCallback (juce::ChangeBroadcaster*)
{
    refresh();
}

void SettingsView::changeDownloadFolder()
{
    juce::Component::SafePointer<SettingsView> page (this);

    chooseFolder (downloadFolder(),
                  [page] (const juce::File& chosen)
                  {
                      if (page == nullptr)
                          return;

                      // A cancelled chooser hands over an empty file, which is no directory, so
                      // the stored folder is kept.
                      if (chosen.isDirectory())
                      {
                          page->state.settings.setDownloadDir (chosen.getFullPathName());
                          page->state.settings.save();
                      }

                      // Runs after a cancel too, as the stored folder may have appeared or
                      // vanished while the chooser was open.
                      page->refresh();
                  });
}

void SettingsView::launchFolderChooser (const juce::File& startFolder, std::function<void (const juce::File&)> done)
{
    // A second "Change" while the chooser is open would close the first one unanswered.
    if (folderChooserOpen)
        return;

    folderChooserOpen = true;
    // Held as a member because an asynchronous chooser has to stay alive until it answers. It
    // remains until the next one replaces it or the page is destroyed.
    folderChooser = std::make_unique<juce::FileChooser> ("Choose where Orvo Velm keeps installers", startFolder);

    juce::Component::SafePointer<SettingsView> page (this);
    folderChooser->launchAsync (juce::FileBrowserComponent::openMode | juce::FileBrowserComponent::canSelectDirectories,
                                [page, done] (const juce::FileChooser& chooser)
                                {
                                    // Cleared before done runs, so the button works again whatever
                                    // the answer was. done is called even without a page and has
                                    // to check for that itself, as changeDownloadFolder() does.
                                    if (page != nullptr)
                                        page->folderChooserOpen = false;

                                    done (chooser.getResult());
                                });
}

void SettingsView::copyDiagnostics()
{
    copyText (Diagnostics::text (state.auth.isSignedIn()));

    // onNotice may be unset; the text is copied either way and just the message is left out.
    if (state.onNotice)
        state.onNotice ("Diagnostics copied", Diagnostics::copiedNotice());
}

void SettingsView::followLink (Link link)
{
    switch (link)
    {
        case logFolder:
        {
            auto folder = AppPaths::logsFolder();
            // Created first, so that there is a folder to reveal even if no log has been written
            // yet.
            folder.createDirectory();
            revealInExplorer (folder.getFullPathName());
            break;
        }

        case diagnostics:
            copyDiagnostics();
            break;
        case changelog:
            openLink (site::changelogUrl());
            break;
        case privacyPolicy:
            openLink (site::siteOrigin() + "/privacy-policy/");
            break;
        case siteHome:
            openLink (site::siteOrigin());
            break;
        // The count is not a link; the case completes the switch over the enum.
        case linkCount:
            break;
    }
}
} // namespace velm::ui
