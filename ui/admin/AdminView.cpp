/*
 * Keeps one mode for the console page and derives the rest from it: which children are visible,
 * where they sit and what the card says. modeNow() reads the mode from the shared AppState, and
 * update() alone changes the stored one, reached from the buttons, the state's change messages and
 * the timer. layoutFor() measures for a given width without moving any component, so resized(),
 * paint() and preferredHeight() agree. It depends on the mode and on the sections' own heights, so
 * a change to either must be followed by resized() and onHeightChanged.
 */
#include "ui/admin/AdminView.h"

#include "ui/admin/AdminLook.h"
#include "ui/look/Palette.h"
#include "ui/look/Surfaces.h"
#include "ui/look/TextLayout.h"

namespace velm::ui
{
namespace
{
constexpr int pageTop = 32;
constexpr int pageBottom = 40;
constexpr int sideMargin = 32;
constexpr int widestContent = 1100;
constexpr int cardHeight = 132;
constexpr int gap = 20;
constexpr int factsWidth = 620;
constexpr int factGap = 10;
// Compared with the content width, not the page width: with a margin of 32 on both sides the page
// must be 944 wide before there are two columns.
constexpr int twoColumnsFrom = 880;
constexpr int discSize = 56;
constexpr int textLeft = 28 + discSize + 22;
constexpr int countdownMs = 1000;

juce::Font titleFont()
{
    return uiFont (21.0f, FontWeight::ExtraBold, -0.02f);
}

juce::Font cardBodyFont()
{
    return uiFont (13.0f, FontWeight::Regular, 0.0f);
}

// Rounds up to whole seconds, so the last moment still reads 0:01 and not 0:00. 899001 ms gives
// 900 seconds and "15:00"; 61000 ms gives 61 seconds and "1:01", where the padding supplies the
// zero.
juce::String minutesAndSeconds (juce::int64 milliseconds)
{
    auto seconds = (int) ((milliseconds + 999) / 1000);
    return juce::String (seconds / 60) + ":" + juce::String (seconds % 60).paddedLeft ('0', 2);
}

/** A padlock in the amber disc, its shackle lifted when the console is unlocked. */
void paintPadlock (juce::Graphics& g, juce::Rectangle<float> disc, bool open)
{
    paintAmberDisc (g, disc, {});

    auto cx = disc.getCentreX();
    auto cy = disc.getCentreY() + 3.0f;
    auto lift = open ? 5.0f : 0.0f;

    // Drawn before the body, which covers the leg ends. Closed, both legs end at cy - 3, half a
    // unit inside the body's top at cy - 3.5. Open, the right leg stops at cy - 11 and hangs free,
    // while the left one still meets the body through its rounded stroke end.
    juce::Path shackle;
    shackle.startNewSubPath (cx - 6.5f, cy - 3.0f - (open ? 1.0f : 0.0f));
    shackle.lineTo (cx - 6.5f, cy - 8.0f - lift);
    shackle.cubicTo (cx - 6.5f, cy - 16.5f - lift, cx + 6.5f, cy - 16.5f - lift, cx + 6.5f, cy - 8.0f - lift);
    shackle.lineTo (cx + 6.5f, cy - (open ? 6.0f + lift : 3.0f));
    g.setColour (Palette::onAccent);
    g.strokePath (shackle, juce::PathStrokeType (2.4f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));

    juce::Rectangle<float> body (cx - 10.5f, cy - 3.5f, 21.0f, 15.0f);
    g.fillRoundedRectangle (body, 3.5f);
    g.setColour (Palette::accent);
    g.fillEllipse (cx - 2.0f, cy + 1.0f, 4.0f, 4.0f);
    g.fillRect (cx - 0.9f, cy + 3.5f, 1.8f, 4.0f);
}
} // namespace

AdminView::AdminView (AppState& appState) : state (appState)
{
    unlockButton.setArrow (true);
    unlockButton.onClick = [this]
    {
        state.unlockAdmin();
        // Runs at once instead of waiting for a change message; if one follows, the mode is
        // already current and update() returns early.
        update();
    };
    lockButton.onClick = [this]
    {
        state.lockAdmin();
        update();
    };
    // The children start hidden, which matches the initial notStaff mode: for such an account the
    // update() below returns early and shows nothing.
    addChildComponent (unlockButton);
    addChildComponent (lockButton);

    for (auto& fact : facts)
        addChildComponent (fact);

    for (AdminSection* section : { static_cast<AdminSection*> (&customers), static_cast<AdminSection*> (&betas),
                                   static_cast<AdminSection*> (&installers), static_cast<AdminSection*> (&activity) })
    {
        section->onHeightChanged = [this] { sectionHeightChanged(); };
        addChildComponent (*section);
    }

    actions.onChanged = [this] { activity.load(); };
    state.addChangeListener (this);
    update();
}

AdminView::~AdminView()
{
    // Unregisters before the members are destroyed, so no change message can reach a
    // half-destroyed view.
    state.removeChangeListener (this);
}

void AdminView::setConfirmation (AdminActions::Confirm confirm)
{
    actions.confirm = std::move (confirm);
}

// The order of the tests decides: an account that is not staff gets notStaff whatever the unlock
// says, and a finished unlock outranks one still waiting.
AdminView::Mode AdminView::modeNow() const
{
    if (! state.isStaff())
        return Mode::notStaff;

    if (state.staff.isUnlocked())
        return Mode::unlocked;

    return state.staff.isUnlocking() ? Mode::unlocking : Mode::locked;
}

void AdminView::update()
{
    auto now = modeNow();

    // Change messages and ticks also arrive when the mode is the same. Returning here keeps them
    // from reloading the sections and restarting the timer each time.
    if (now == mode)
        return;

    auto was = mode;
    mode = now;
    auto unlocked = mode == Mode::unlocked;

    // Leaving the unlocked mode, for whatever cause, empties the sections, so customer data does
    // not stay behind the lock.
    if (was == Mode::unlocked)
    {
        stopTimer();

        for (AdminSection* section : { static_cast<AdminSection*> (&customers), static_cast<AdminSection*> (&betas),
                                       static_cast<AdminSection*> (&installers),
                                       static_cast<AdminSection*> (&activity) })
            section->clear();
    }

    unlockButton.setVisible (mode == Mode::locked);
    // Set before resized(), since the button's width follows its text.
    lockButton.setButtonText (mode == Mode::unlocking ? "Stop waiting" : "Lock now");
    lockButton.setVisible (mode == Mode::unlocking || unlocked);

    for (auto& fact : facts)
        fact.setVisible (mode == Mode::locked || mode == Mode::unlocking);

    customers.setVisible (unlocked);
    betas.setVisible (unlocked);
    installers.setVisible (unlocked);
    activity.setVisible (unlocked);

    if (unlocked)
    {
        startTimer (countdownMs);
        // Only these two sections are read at once; the customers come from a search.
        betas.load();
        activity.load();
    }

    resized();
    repaint();

    if (onHeightChanged)
        onHeightChanged();
}

void AdminView::sectionHeightChanged()
{
    resized();
    repaint();

    if (onHeightChanged)
        onHeightChanged();
}

void AdminView::timerCallback()
{
    // Comes first, since the unlock may have ended since the last tick. If it has not, the card
    // alone is repainted, as only its countdown has moved.
    update();

    if (mode == Mode::unlocked)
        repaint (layoutFor (getWidth()).card);
}

AdminView::Layout AdminView::layoutFor (int width) const
{
    Layout layout;
    // A page 1200 wide leaves 1136, capped at 1100, with 50 on each side. A page narrower than 64
    // gives 0 instead of a negative width.
    auto contentWidth = juce::jlimit (0, widestContent, width - 2 * sideMargin);
    auto left = (width - contentWidth) / 2;
    layout.card = { left, pageTop, contentWidth, cardHeight };

    auto& button = mode == Mode::locked ? unlockButton : lockButton;
    auto buttonWidth = button.idealWidth() + 8;
    layout.button = { layout.card.getRight() - 28 - buttonWidth, layout.card.getCentreY() - adminLook::buttonHeight / 2,
                      buttonWidth, adminLook::buttonHeight };

    auto y = layout.card.getBottom() + gap + 4;

    if (mode == Mode::unlocked)
    {
        // Puts a section at top and moves top past it and one gap. A gap therefore remains after
        // the last section and is taken off again below.
        auto place = [] (juce::Rectangle<int>& area, const AdminSection& section, int x, int& top, int sectionWidth)
        {
            area = { x, top, sectionWidth, section.preferredHeight (sectionWidth) };
            top = area.getBottom() + gap;
        };

        if (contentWidth >= twoColumnsFrom)
        {
            // The left column takes 14/25 of the room, rounded down, and the right one takes the
            // rest, so the sum is exact: 1100 gives 604, 20 and 476.
            auto leftWidth = (contentWidth - gap) * 14 / 25;
            auto rightWidth = contentWidth - gap - leftWidth;
            auto leftTop = y, rightTop = y;
            place (layout.customers, customers, left, leftTop, leftWidth);
            place (layout.activity, activity, left, leftTop, leftWidth);
            place (layout.betas, betas, left + leftWidth + gap, rightTop, rightWidth);
            place (layout.installers, installers, left + leftWidth + gap, rightTop, rightWidth);
            y = juce::jmax (leftTop, rightTop) - gap;
        }
        else
        {
            for (auto [area, section] : { std::pair (&layout.customers, static_cast<const AdminSection*> (&customers)),
                                          std::pair (&layout.betas, static_cast<const AdminSection*> (&betas)),
                                          std::pair (&layout.installers, static_cast<const AdminSection*> (&installers)),
                                          std::pair (&layout.activity, static_cast<const AdminSection*> (&activity)) })
                place (*area, *section, left, y, contentWidth);

            y -= gap;
        }
    }
    else if (mode != Mode::notStaff)
    {
        auto factWidth = juce::jmin (factsWidth, contentWidth - 8);

        for (size_t i = 0; i < facts.size(); ++i)
        {
            layout.facts[i] = { left + 8, y, factWidth, facts[i].preferredHeight (factWidth) };
            y = layout.facts[i].getBottom() + factGap;
        }

        y -= factGap;
    }
    else
    {
        y = layout.card.getBottom();
    }

    layout.height = y + pageBottom;
    return layout;
}

int AdminView::preferredHeight (int width) const
{
    return layoutFor (width).height;
}

void AdminView::resized()
{
    auto layout = layoutFor (getWidth());
    // At most one of the two buttons is visible, so both take the same bounds. Parts that the
    // current mode does not lay out get empty rectangles.
    unlockButton.setBounds (layout.button);
    lockButton.setBounds (layout.button);

    for (size_t i = 0; i < facts.size(); ++i)
        facts[i].setBounds (layout.facts[i]);

    customers.setBounds (layout.customers);
    betas.setBounds (layout.betas);
    installers.setBounds (layout.installers);
    activity.setBounds (layout.activity);
}

juce::String AdminView::titleText() const
{
    switch (mode)
    {
        case Mode::notStaff: return "For the store's staff";
        case Mode::locked: return "The staff console is locked";
        case Mode::unlocking: return "Confirm in your browser";
        case Mode::unlocked: return "Unlocked, " + minutesAndSeconds (state.staff.millisecondsLeft()) + " left";
    }

    return {};
}

juce::String AdminView::bodyText() const
{
    switch (mode)
    {
        case Mode::notStaff: return "This page is for staff accounts. Sign in with one to use the console.";
        case Mode::locked:
            return "Its tools need a second confirmation in your browser, which unlocks them for 15 minutes.";
        case Mode::unlocking:
            return "Orvo Velm opened the site's confirmation page and waits for it. Choose Stop waiting to give up.";
        case Mode::unlocked:
            return "Every change asks you first and is written to the site's activity log. Lock the console when "
                   "you are done.";
    }

    return {};
}

void AdminView::paint (juce::Graphics& g)
{
    paintCard (g, layoutFor (getWidth()).card);
}

void AdminView::paintCard (juce::Graphics& g, juce::Rectangle<int> card)
{
    auto area = card.toFloat();
    paintCardSurface (g, area, adminLook::cardRadius);
    paintPadlock (g, { area.getX() + 28.0f, area.getCentreY() - discSize / 2.0f, (float) discSize, (float) discSize },
                  mode == Mode::unlocked);

    // The text ends 24 before the visible button. Its position is read from the component, so
    // resized() must have run for the current mode.
    auto buttonVisible = unlockButton.isVisible() || lockButton.isVisible();
    auto textRight = buttonVisible ? (float) (unlockButton.isVisible() ? unlockButton : lockButton).getX() - 24.0f
                                   : area.getRight() - 28.0f;
    auto x = area.getX() + (float) textLeft;
    auto width = juce::jmax (textRight - x, 0.0f);

    juce::String eyebrow ("Staff console");

    if (mode != Mode::notStaff && state.account.displayName.isNotEmpty())
        eyebrow << "  /  " << state.account.displayName;

    paintEyebrow (g, eyebrow, { x, area.getY() + 26.0f, width, 16.0f }, Palette::sienna);

    g.setColour (Palette::inkStrong);
    g.setFont (titleFont());
    g.drawText (titleText(), juce::Rectangle<float> (x, area.getY() + 45.0f, width, 30.0f),
                juce::Justification::centredLeft, true);

    drawWrapped (g, bodyText(), { x, area.getY() + 80.0f, width, 34.0f }, cardBodyFont(), inkAlpha (0.75f), 2, 17.0f);
}
} // namespace velm::ui
