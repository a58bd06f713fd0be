#pragma once

#include "state/AppState.h"
#include "ui/admin/AdminView.h"
#include "ui/beta/BetaView.h"
#include "ui/downloads/DownloadsView.h"
#include "ui/library/LibraryView.h"
#include "ui/look/CachedDrawing.h"
#include "ui/main/HeaderBar.h"
#include "ui/main/NoticeStrip.h"
#include "ui/main/Page.h"
#include "ui/panel/ProductPanel.h"
#include "ui/settings/SettingsView.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm::ui
{
/** The window's content: the notice strip (while there is a notice), the header, and a
    viewport with one page at a time; the product panel opens over the page area. It listens
    to the state and keeps the header, the notice and the page sizes current.
*/
class MainComponent final : public juce::Component, private juce::ChangeListener
{
public:
    explicit MainComponent (AppState& state);
    ~MainComponent() override;

    /** Shows the page in the viewport, scrolled to the top; an open product panel closes. */
    void showPage (Page page);
    Page getCurrentPage() const noexcept { return currentPage; }

    /** Opens the product panel of the slug over the page area. */
    void openProduct (const juce::String& slug);

    /** Routes a link of the program's scheme: the downloads page, or the library page and,
        for "install/<slug>", that product; a product the catalogue does not list yet waits
        for the next settled change of the state.
    */
    void openDeepLink (const juce::String& link);

    /** The slug of an install link that waits for the catalogue; empty when none. */
    const juce::String& pendingProductSlug() const noexcept { return pendingProduct; }

    /** Writes into the folder, made with its parents if needed, replacing files of the same
        names: "window.png" (the whole component at scale 2), "plugins.png" (the lowest 430 px
        of the library's main panel at scale 2), "inbox.png" when the inbox has messages (every
        one shown unread), and last "components.json" (see ComponentMap). A file that cannot
        be written is left out.
    */
    void saveSnapshots (const juce::File& folder);

    /** Writes "components.json" alone into the folder, made if needed: what a script that
        drives the window needs after each step, without the time the pictures take.
    */
    void saveComponentMap (const juce::File& folder);

    /** Where the visible tabs, buttons, tiles and rows are, as "components.json" holds it. */
    juce::var componentMap();

    /** Paints the library, downloads and settings pages ten times each at scale 2, logs and
        returns one line per page ("bench page 0: 12.5 ms per full repaint at 2x"), and shows
        the library again.
    */
    juce::StringArray benchmarkRepaints();

    /** An information alert with the title, the text and one "OK"; returns at once. */
    void showMessage (const juce::String& title, const juce::String& text);

    void paint (juce::Graphics& g) override;
    void resized() override;

private:
    void changeListenerCallback (juce::ChangeBroadcaster* source) override;
    void updateNotice();
    void updatePageSize();
    int pageHeight (int width, int viewHeight);
    juce::Component& pageComponent (Page page);
    bool isSignedIn() const;
    juce::Rectangle<int> lightArea() const;
    void paintBackground (juce::Graphics& g) const;

    AppState& state;
    NoticeStrip notice;
    HeaderBar header;
    juce::Viewport viewport;
    LibraryView library;
    DownloadsView downloads;
    SettingsView settings;
    BetaView beta;
    AdminView admin;
    ProductPanel productPanel;
    Page currentPage = Page::Library;
    bool updateCheckStarted = false;
    juce::String pendingProduct;
    CachedDrawing backgroundLight;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
} // namespace velm::ui
