#pragma once

#include "state/AppState.h"
#include "ui/widgets/Clickable.h"
#include "ui/widgets/FootLink.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/LinkItem.h"
#include "ui/widgets/Reveal.h"
#include "ui/widgets/Toggle.h"
#include "ui/widgets/VelmButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <array>
#include <functional>
#include <memory>

namespace velm::ui
{
/** The user's preferences, the account, and help, on one large card. Every change is written
    to "settings.json" at once; the page never calls the site itself.
*/
class SettingsView final : public juce::Component, private juce::ChangeListener
{
public:
    /** One row of the page: a title with an optional tag, a description of up to two lines,
        and a control at the right end. Buffered to an image; the control paints itself.
    */
    class Setting final : public juce::Component
    {
    public:
        /** `control` is not owned and may be null; it becomes a child of the row. */
        Setting (const juce::String& title, const juce::String& description, juce::Component* control,
                 int controlWidth = 44);

        const juce::String& getTitle() const noexcept { return title; }

        void setDescription (const juce::String& newDescription);
        const juce::String& getDescription() const noexcept { return description; }

        /** A short text after the title in the danger colour; empty hides it. */
        void setTag (const juce::String& newTag);
        const juce::String& getTag() const noexcept { return tag; }

        void paint (juce::Graphics& g) override;
        void resized() override;

    private:
        const juce::String title;
        juce::String description, tag;
        juce::Component* const control;
        const int controlWidth;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Setting)
    };

    /** The account on the page's first column: who is signed in and the way in or out. An
        amber disc with initials, a caption, a title, a body and a link at the foot. With
        `linkOnly` only the link answers the mouse; the rest passes clicks through.
    */
    class AccountCard final : public Clickable
    {
    public:
        struct Texts
        {
            juce::String monogram, eyebrow, title, body, link;
            bool linkOnly = false;

            bool operator== (const Texts&) const = default;
        };

        AccountCard();

        void setTexts (const Texts& newTexts);
        const Texts& getTexts() const noexcept { return texts; }

        bool hitTest (int x, int y) override;
        void paint (juce::Graphics& g) override;

    private:
        Texts texts;

        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AccountCard)
    };

    explicit SettingsView (AppState& state);
    ~SettingsView() override;

    /** The height the page needs. */
    int preferredHeight() const;

    /** Re-reads the state and the settings into the page. */
    void refresh();

    /** Asks the user for a folder, starting in `startFolder`, and calls `done` with the choice
        (none when cancelled). Set to the system's folder chooser; tests replace it.
    */
    std::function<void (const juce::File& startFolder, std::function<void (const juce::File&)> done)> chooseFolder;

    /** Puts text on the clipboard. Set to the system clipboard; tests replace it. */
    std::function<void (const juce::String& text)> copyText;

    /** The folder installers go to: "download_dir" when it names an existing folder,
        otherwise the data folder's "Downloads".
    */
    juce::File downloadFolder() const;

    void resized() override;
    void visibilityChanged() override;

private:
    /** The large flat card behind everything, with a footer band. */
    class Panel final : public juce::Component
    {
    public:
        Panel() = default;
        void paint (juce::Graphics& g) override;

    private:
        JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Panel)
    };

    enum Link
    {
        logFolder,
        diagnostics,
        changelog,
        privacyPolicy,
        siteHome,
        linkCount
    };

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void refreshAccount();
    void changeDownloadFolder();
    void copyDiagnostics();
    void followLink (Link link);
    void launchFolderChooser (const juce::File& startFolder, std::function<void (const juce::File&)> done);

    AppState& state;

    Panel card;
    AccountCard account;

    Label downloadsCaption {"Downloads"};
    Toggle keepInstallersSwitch;
    VelmButton changeButton {"Change", VelmButton::Style::Secondary};
    Setting keepInstallersRow {"Keep installers", "Leave each installer in the download folder after it installs.",
                               &keepInstallersSwitch};
    Setting downloadFolderRow {"Download folder", {}, &changeButton, 96};

    Label updatesCaption {"Orvo Velm updates"};
    Toggle betaSwitch;
    VelmButton checkButton {"Check now", VelmButton::Style::Secondary};
    Toggle usageSwitch;
    Setting betaRow {"Beta versions", "Get new versions of Orvo Velm before they are released to everyone.",
                     &betaSwitch};
    Setting updateRow {"Check for an update", {}, &checkButton, 112};
    Setting usageRow {"Share usage with Orvo",
                      "Which offers you see and click in the Velm, so Orvo can show fewer, better ones. Never your "
                      "audio, files or other apps.",
                      &usageSwitch};

    Label aboutCaption {"About"};
    std::array<LinkItem, linkCount> links;
    FootLink versionLine;

    Reveal entrance;
    std::unique_ptr<juce::FileChooser> folderChooser;
    bool folderChooserOpen = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SettingsView)
};
} // namespace velm::ui
