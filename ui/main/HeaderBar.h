#pragma once

#include "state/AppState.h"
#include "ui/look/CachedDrawing.h"
#include "ui/main/Page.h"
#include "ui/widgets/Clickable.h"
#include "ui/widgets/VelmButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>

namespace velm::ui
{
/** The bar under the notice strip: logo and product word, the page tabs in a centred group,
    the inbox bell, and either the account control or the sign-in button.
*/
class HeaderBar final : public juce::Component
{
public:
    /** The signed-in user: an amber disc with the initials and the display name. */
    class Account final : public Clickable
    {
    public:
        explicit Account (AppState& state);

        /** The name's width in its font, plus room for the disc and the padding. */
        int preferredWidth() const;

        void paint (juce::Graphics& g) override;

    private:
        juce::String name() const;

        AppState& state;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Account)
    };

    /** The inbox bell with its count of unread messages. */
    class Bell final : public Clickable
    {
    public:
        explicit Bell (AppState& state);

        void paint (juce::Graphics& g) override;

    private:
        AppState& state;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Bell)
    };

    explicit HeaderBar (AppState& state);
    ~HeaderBar() override;

    /** A tab was chosen, or the account control (the settings page). */
    std::function<void (Page)> onNavigate;

    /** Marks the tab of the page as selected and every other one not. */
    void setPage (Page page);

    /** Re-reads the state: download badge, sign-in button, account, optional tabs, bell. */
    void update();

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    std::array<VelmButton*, 5> tabs() noexcept;
    void signInClicked();
    void openInbox();
    juce::Rectangle<float> logoArea() const;
    void paintLogo (juce::Graphics& g) const;

    AppState& state;
    VelmButton libraryTab { "Library", VelmButton::Style::Tab };
    VelmButton downloadsTab { "Downloads", VelmButton::Style::Tab };
    VelmButton settingsTab { "Settings", VelmButton::Style::Tab };
    VelmButton betaTab { "Beta", VelmButton::Style::Tab };
    VelmButton adminTab { "Admin", VelmButton::Style::Tab };
    VelmButton signInButton { "Sign in", VelmButton::Style::Primary };
    Account account;
    Bell bell;
    Page page = Page::Library;
    CachedDrawing logoPicture { [this] (juce::Graphics& g, juce::Rectangle<float>) { paintLogo (g); } };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (HeaderBar)
};
} // namespace velm::ui
