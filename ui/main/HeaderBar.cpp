/*
 * Lays out and paints the bar at the top of the window and turns its clicks into page changes,
 * sign-in calls or an opened inbox. The constructor wires the buttons once; after that update()
 * copies the application state into labels, badge and visibility, then lays the bar out again,
 * because positions depend on which parts are visible and how wide their labels are. Page changes
 * leave through onNavigate, and the owner answers by calling setPage(), which only moves the
 * selection mark. The tab order in tabs() is shared by wiring, selection and layout.
 */
#include "ui/main/HeaderBar.h"

#include "ui/look/Fonts.h"
#include "ui/look/Logo.h"
#include "ui/look/Palette.h"
#include "ui/look/Surfaces.h"
#include "ui/main/InboxPanel.h"

namespace velm::ui
{
namespace
{
juce::Font accountFont()
{
    return uiFont (13.5f, FontWeight::Bold, 0.0f);
}

constexpr float logoHeight = 30.0f;

float logoWidth (const juce::Image& logo)
{
    // Keeps the logo's proportions at the fixed height: a 300 by 100 image becomes 90 wide. An
    // invalid image gives 0, which also avoids dividing by its zero height.
    return logo.isValid() ? logoHeight * (float) logo.getWidth() / (float) logo.getHeight() : 0.0f;
}

int centredY (int height, int child)
{
    // A 36 pixel button in a 64 pixel bar starts at (64 - 36) / 2 = 14.
    return (height - child) / 2;
}
} // namespace

//==============================================================================
HeaderBar::Account::Account (AppState& appState) : Clickable (0.3f), state (appState)
{
    setTitle ("Account");
}

juce::String HeaderBar::Account::name() const
{
    // Both the width calculation and the painting use this text, so the fallback for an empty
    // display name is measured as well as drawn.
    return state.account.displayName.isNotEmpty() ? state.account.displayName : juce::String ("Account");
}

int HeaderBar::Account::preferredWidth() const
{
    // At the height of 40 set in HeaderBar::resized(), paint() starts the text at 40 + 6 = 46, so
    // 52 leaves 6 pixels after the name. That slack also absorbs the fraction lost in the cast.
    return (int) textWidth (accountFont(), name()) + 52;
}

void HeaderBar::Account::paint (juce::Graphics& g)
{
    auto h = hoverAmount();
    auto w = (float) getWidth();
    auto ht = (float) getHeight();

    g.setColour (withClampedAlpha (Palette::inkStrong, 0.05f * h));
    g.fillRoundedRectangle (0.0f, 0.0f, w, ht, 20.0f);

    auto side = juce::jmin (w, ht);
    paintAmberDisc (g, { 5.0f, 5.0f, side - 10.0f, ht - 10.0f }, initials (state.account));

    // The gap shrinks when the control is hardly wider than the disc, so the text never starts
    // beyond the right edge.
    auto left = side + juce::jmin (w - side, 6.0f);
    g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0xd9).interpolatedWith (Palette::inkStrong, h));
    g.setFont (accountFont());
    g.drawText (name(), juce::Rectangle<float> (left, 0.0f, juce::jmax (w - left, 0.0f), ht),
                juce::Justification::centredLeft, true);
}

//==============================================================================
HeaderBar::Bell::Bell (AppState& appState) : Clickable (0.2f), state (appState)
{
    setTitle ("Messages");
}

void HeaderBar::Bell::paint (juce::Graphics& g)
{
    auto h = hoverAmount();
    auto w = (float) getWidth();
    auto ht = (float) getHeight();
    auto cx = w / 2.0f;
    auto cy = ht / 2.0f;

    g.setColour (withClampedAlpha (Palette::inkStrong, 0.06f * h));
    g.fillEllipse (2.0f, 2.0f, w - 4.0f, ht - 4.0f);

    // The outline runs from the left rim up over the dome and down the mirrored right side;
    // closing the path draws the flat bottom. The small ellipse below it is the clapper.
    juce::Path outline;
    outline.startNewSubPath (cx - 8.0f, cy + 5.0f);
    outline.quadraticTo (cx - 5.5f, cy + 4.0f, cx - 5.5f, cy);
    outline.lineTo (cx - 5.5f, cy - 3.0f);
    outline.cubicTo (cx - 5.5f, cy - 9.5f, cx + 5.5f, cy - 9.5f, cx + 5.5f, cy - 3.0f);
    outline.lineTo (cx + 5.5f, cy);
    outline.quadraticTo (cx + 5.5f, cy + 4.0f, cx + 8.0f, cy + 5.0f);
    outline.closeSubPath();

    g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0xbf).interpolatedWith (Palette::inkStrong, h));
    g.strokePath (outline, juce::PathStrokeType (1.6f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.fillEllipse (cx - 2.2f, cy + 6.2f, 4.4f, 3.2f);

    auto unread = state.unreadCount();

    if (unread <= 0)
        return;

    // One digit gets a 17 by 17 circle, anything from 10 up a 22 wide pill for "9+". Both are
    // centred 9 pixels right of the bell's middle, so the badge does not shift when the count
    // passes 9.
    auto s = unread < 10 ? 17.0f : 22.0f;
    auto x = cx + 9.0f - s / 2.0f;
    auto y = cy - 17.5f;

    // A canvas-coloured shape 2 pixels larger on each side goes under the badge and separates it
    // from the bell's outline.
    g.setColour (Palette::canvas);
    g.fillRoundedRectangle (x - 2.0f, y - 2.0f, s + 4.0f, 21.0f, 10.5f);
    g.setColour (Palette::accent);
    g.fillRoundedRectangle (x, y, s, 17.0f, 8.5f);
    g.setColour (Palette::onAccent);
    g.setFont (monoFont (10.5f, 0.0f));
    g.drawText (unread < 10 ? juce::String (unread) : juce::String ("9+"), juce::Rectangle<float> (x, y, s, 17.0f),
                juce::Justification::centred, false);
}

//==============================================================================
HeaderBar::HeaderBar (AppState& appState) : state (appState), account (appState), bell (appState)
{
    // Paired by index with tabs(), so both lists must keep the same order, or a tab would open
    // another tab's page.
    const Page pages[] = { Page::Library, Page::Downloads, Page::Settings, Page::Beta, Page::Admin };
    auto buttons = tabs();

    for (size_t i = 0; i < buttons.size(); ++i)
    {
        // Copied into the lambda by value, since the click comes long after this loop has ended.
        auto target = pages[i];
        buttons[i]->onClick = [this, target]
        {
            if (onNavigate)
                onNavigate (target);
        };
        // Added hidden: the Beta and Admin tabs stay that way until update() finds that the user
        // may see them.
        addChildComponent (*buttons[i]);
    }

    libraryTab.setVisible (true);
    downloadsTab.setVisible (true);
    settingsTab.setVisible (true);

    signInButton.onClick = [this] { signInClicked(); };
    addAndMakeVisible (signInButton);

    account.onClick = [this]
    {
        if (onNavigate)
            onNavigate (Page::Settings);
    };
    addChildComponent (account);

    bell.onClick = [this] { openInbox(); };
    addChildComponent (bell);

    setPage (Page::Library);
}

HeaderBar::~HeaderBar() = default;

std::array<VelmButton*, 5> HeaderBar::tabs() noexcept
{
    // setPage() compares these positions with the numeric value of Page, so a new tab needs the
    // same place here, in the enum and in the constructor's list.
    return { &libraryTab, &downloadsTab, &settingsTab, &betaTab, &adminTab };
}

void HeaderBar::setPage (Page newPage)
{
    page = newPage;
    auto buttons = tabs();

    for (size_t i = 0; i < buttons.size(); ++i)
        buttons[i]->setSelected ((int) i == (int) page);
}

void HeaderBar::update()
{
    // Sign-in button and account control exclude each other; resized() relies on this when it
    // picks the one the bell sits beside.
    auto signedIn = state.auth.isSignedIn();

    downloadsTab.setBadge (state.downloads.activeCount());
    signInButton.setButtonText (state.signingIn.load() ? "Waiting for browser" : "Sign in");
    signInButton.setVisible (! signedIn);
    account.setVisible (signedIn);
    betaTab.setVisible (signedIn && ! state.betaSlugs.empty());
    adminTab.setVisible (state.isStaff());
    bell.setVisible (! state.currentMarketing().inbox.empty());

    // The bell reads its unread count while painting, so a new count shows only after a repaint.
    // The layout comes after all the setters because label, badge and visibility changes alter the
    // widths it measures.
    bell.repaint();
    resized();
    repaint();
}

void HeaderBar::signInClicked()
{
    // While the browser is open the same button gives the wait up.
    if (state.signingIn.load())
        state.auth.cancelSignIn();
    else
        state.signIn();
}

void HeaderBar::openInbox()
{
    // openFor() also marks the messages as read, so it must run only when the inbox is really
    // about to be shown. It returns null for an empty inbox.
    auto panel = InboxPanel::openFor (state);

    if (panel == nullptr)
        return;

    // Inside the window rather than a window of its own: a desktop without a compositor would
    // paint the box's transparent corners black, and the window keeps it within its edges.
    if (auto* window = getParentComponent())
        juce::CallOutBox::launchAsynchronously (std::move (panel), window->getLocalArea (&bell, bell.getLocalBounds()),
                                                window);
    else
        juce::CallOutBox::launchAsynchronously (std::move (panel), bell.getScreenBounds(), nullptr);
}

void HeaderBar::resized()
{
    auto w = getWidth();
    auto h = getHeight();

    // The constants are the 4 pixel gaps of the loop below: 8 for three tabs, 12 with Beta, 4 more
    // with Admin. Tabs of 80, 100 and 90 make 278, so in a 1240 wide bar the first starts at 481.
    auto total = libraryTab.idealWidth() + downloadsTab.idealWidth() + settingsTab.idealWidth()
                 + (betaTab.isVisible() ? betaTab.idealWidth() + 12 : 8)
                 + (adminTab.isVisible() ? adminTab.idealWidth() + 4 : 0);
    auto x = (w - total) / 2;

    for (auto* tab : tabs())
    {
        if (! tab->isVisible())
            continue;

        auto ideal = tab->idealWidth();
        // A tab that would run past the right edge is cut to the space left, down to a width of 0.
        tab->setBounds (x, centredY (h, 36), juce::jlimit (0, ideal, w - x), 36);
        x += ideal + 4;
    }

    auto signInWidth = signInButton.idealWidth() + 8;
    signInButton.setBounds (w - 32 - signInWidth, centredY (h, 36), signInWidth, 36);

    auto accountWidth = account.preferredWidth();
    account.setBounds (w - 24 - accountWidth, centredY (h, 40), accountWidth, 40);

    // The bell's 40 pixels plus an 8 pixel gap, left of whichever of the two controls is showing.
    auto anchor = account.isVisible() ? account.getX() : signInButton.getX();
    bell.setBounds (anchor - 48, centredY (h, 40), 40, 40);
}

juce::Rectangle<float> HeaderBar::logoArea() const
{
    return { 32.0f, ((float) getHeight() - logoHeight) / 2.0f, logoWidth (logoImage()), logoHeight };
}

void HeaderBar::paintLogo (juce::Graphics& g) const
{
    // The logo is a mask: its alpha is filled with the ink colour.
    auto area = logoArea();
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    g.setColour (Palette::inkStrong);
    // The kept picture starts at the whole-pixel corner of the logo's container, so only the
    // fraction of the position remains here. In a bar 65 high the logo's top is 17.5, the
    // container's 17, and the logo is drawn at 0.5. The container must be the same one that
    // paint() passes.
    g.drawImage (logoImage(), area - area.getSmallestIntegerContainer().getPosition().toFloat(),
                 juce::RectanglePlacement::stretchToFit, true);
}

void HeaderBar::paint (juce::Graphics& g)
{
    auto w = (float) getWidth();
    auto h = (float) getHeight();

    g.fillAll (Palette::canvas.withAlpha ((juce::uint8) 0xdb));
    g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x0f));
    g.fillRect (0.0f, h - 1.0f, w, 1.0f);

    auto logo = logoImage();
    auto logoW = logoWidth (logo);

    // Scaling the large logo down with high quality is slow, so the result is kept.
    if (logo.isValid())
        logoPicture.paint (g, logoArea().getSmallestIntegerContainer());

    g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x24));
    // Whole pixels keep the hairline sharp.
    g.fillRect (std::round (logoW + 48.0f), std::floor (h / 2.0f) - 10.0f, 1.0f, 20.0f);

    // The logo starts at 32, so the line stands 16 pixels after it and the word another 16 after
    // the line. Without a logo its width counts as 0 and both move left.
    g.setColour (Palette::sienna);
    g.setFont (monoFont (10.5f, 0.16f));
    g.drawText ("VELM", juce::Rectangle<float> (logoW + 64.0f, 0.0f, 60.0f, h), juce::Justification::centredLeft,
                false);
}
} // namespace velm::ui
