#pragma once

#include "state/AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm::ui
{
/** The window's root component: header, notice strip, pages and product panel. */
class MainComponent final : public juce::Component
{
public:
    explicit MainComponent (AppState& state);
    ~MainComponent() override;

    enum class Page
    {
        Library,
        Downloads,
        Settings,
        Beta,
        Admin
    };

    /** "downloads", "settings", "beta", "admin"; anything else is the library. */
    static Page pageForName (const juce::String& name);

    void showPage (Page page);
    Page currentPage() const { return page; }

    /** Routes a link of the program's scheme: the downloads page, or the library page and,
        for "install/<slug>", that product (kept pending until the catalogue lists it).
    */
    void openDeepLink (const juce::String& link);

    /** The slug of an install link that waits for the catalogue; empty when none. */
    const juce::String& pendingProductSlug() const { return pendingProduct; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    /** Writes "window.png" (the whole component at scale 2) into the folder, made if needed.
        A picture that cannot be written leaves no file.
    */
    void saveSnapshots (const juce::File& folder);

private:
    AppState& state;
    Page page = Page::Library;
    juce::String pendingProduct;

    JUCE_DECLARE_WEAK_REFERENCEABLE (MainComponent)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MainComponent)
};
} // namespace velm::ui
