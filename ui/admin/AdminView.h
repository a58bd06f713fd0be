#pragma once

#include "state/AppState.h"
#include "ui/admin/ActivitySection.h"
#include "ui/admin/AdminActions.h"
#include "ui/admin/BetaSection.h"
#include "ui/admin/CustomerSection.h"
#include "ui/admin/InstallerSection.h"
#include "ui/widgets/FactItem.h"
#include "ui/widgets/VelmButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>

namespace velm::ui
{
/** The staff console, shown only to staff accounts. Locked, it offers the unlock in the
    browser; unlocked, it shows how long the unlock lasts and the console's work: customers
    and their order e-mails, beta builds and their testers, the installers, and the site's
    activity log. Every change asks first.
*/
class AdminView final : public juce::Component, private juce::ChangeListener, private juce::Timer
{
public:
    explicit AdminView (AppState& state);
    ~AdminView() override;

    /** The page's preferred height changed; set by the main component. */
    std::function<void()> onHeightChanged;

    /** The height the page needs at this width. */
    int preferredHeight (int width) const;

    /** How a change is confirmed before it is sent: an asynchronous alert unless replaced. */
    void setConfirmation (AdminActions::Confirm confirm);

    enum class Mode
    {
        notStaff,
        locked,
        unlocking,
        unlocked
    };

    Mode currentMode() const noexcept { return mode; }

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    struct Layout
    {
        juce::Rectangle<int> card, button;
        std::array<juce::Rectangle<int>, 3> facts;
        juce::Rectangle<int> customers, betas, installers, activity;
        int height = 0;
    };

    Layout layoutFor (int width) const;
    Mode modeNow() const;
    void update();
    void sectionHeightChanged();
    void paintCard (juce::Graphics& g, juce::Rectangle<int> card);
    juce::String titleText() const;
    juce::String bodyText() const;

    void changeListenerCallback (juce::ChangeBroadcaster*) override { update(); }
    void timerCallback() override;

    AppState& state;
    AdminActions actions { state };
    Mode mode = Mode::notStaff;

    VelmButton unlockButton { "Unlock in browser", VelmButton::Style::Primary };
    VelmButton lockButton { "Lock now", VelmButton::Style::Secondary };
    std::array<FactItem, 3> facts { FactItem ("Unlocking asks you to confirm in your browser, the way signing in does."),
                                    FactItem ("The unlock lasts 15 minutes. It ends sooner when you lock the console, "
                                              "sign out or quit Orvo Velm."),
                                    FactItem ("Every change asks you first and is recorded in the site's activity log.") };

    CustomerSection customers { actions };
    BetaSection betas { actions };
    InstallerSection installers { actions };
    ActivitySection activity { actions };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdminView)
};
} // namespace velm::ui
