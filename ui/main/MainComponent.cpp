/*
 * Assembles the main window from the notice strip, the header, a scrolling page and a product
 * panel that covers the page, and keeps them in step with AppState. Navigation from the header,
 * the pages and deep links ends in showPage() or openProduct(), while changes of the state arrive
 * in changeListenerCallback(), which refreshes the header, leaves pages no longer allowed and
 * opens a product that was waiting. Page heights are worked out here, because the viewport needs
 * them to scroll. The last part describes the window to outside scripts through pictures and a
 * component map, and times repaints.
 */
#include "ui/main/MainComponent.h"

#include "site/DeepLink.h"
#include "ui/look/Palette.h"
#include "ui/main/ComponentMap.h"
#include "ui/main/InboxPanel.h"
#include "update/Updater.h"

#include <set>
#include <utility>

namespace velm::ui
{
namespace
{
constexpr const char* signInWaitNotice = "Finish signing in in your browser. Orvo Velm is waiting.";

// Through a temporary sibling, so a reader never sees half a file.
bool writeFile (const juce::MemoryBlock& bytes, const juce::File& file)
{
    auto temporary = file.getSiblingFile (file.getFileName() + ".tmp");

    // moveFileTo() replaces an older file of that name. If writing or moving fails, the temporary
    // file is removed and the caller gets false.
    if (temporary.replaceWithData (bytes.getData(), bytes.getSize()) && temporary.moveFileTo (file))
        return true;

    temporary.deleteFile();
    return false;
}

bool writePng (const juce::Image& image, const juce::File& file)
{
    juce::MemoryOutputStream bytes;

    // Encoding happens in memory, so an invalid image, such as the snapshot of an empty area, or a
    // failed encoding leaves the disk untouched.
    if (! image.isValid() || ! juce::PNGImageFormat().writeImageToStream (image, bytes))
        return false;

    return writeFile (bytes.getMemoryBlock(), file);
}

juce::String nameOfPage (Page page)
{
    // These words are part of the file format described in ComponentMap.h, so scripts depend on
    // them.
    switch (page)
    {
        case Page::Downloads: return "downloads";
        case Page::Settings: return "settings";
        case Page::Beta: return "beta";
        case Page::Admin: return "admin";
        case Page::Library: break;
    }

    return "library";
}
} // namespace

MainComponent::MainComponent (AppState& appState)
    : state (appState), header (appState), library (appState), downloads (appState), settings (appState),
      beta (appState), admin (appState), productPanel (appState),
      backgroundLight ([this] (juce::Graphics& g, juce::Rectangle<float>) { paintBackground (g); },
                       CachedDrawing::Coverage::opaque)
{
    addChildComponent (notice);
    addAndMakeVisible (header);

    viewport.setScrollBarsShown (true, false);
    viewport.setScrollBarThickness (10);
    addAndMakeVisible (viewport);

    // Added after the viewport and therefore above it, which lets the panel cover the page.
    addChildComponent (productPanel);

    header.onNavigate = [this] (Page page) { showPage (page); };
    library.onOpenProduct = [this] (const juce::String& slug) { openProduct (slug); };
    beta.onOpenProduct = [this] (const juce::String& slug) { openProduct (slug); };
    library.onHeightChanged = [this] { updatePageSize(); };
    admin.onHeightChanged = [this] { updatePageSize(); };
    state.onOpenProduct = [this] (const juce::String& slug) { openProduct (slug); };
    state.onNotice = [this] (const juce::String& title, const juce::String& text) { showMessage (title, text); };
    state.addChangeListener (this);

    // The viewport has no width yet, so updatePageSize() returns early here; setSize() then
    // triggers resized(), which gives the page its real size.
    showPage (Page::Library);
    setSize (1240, 820);

    // A window opened later (a second start after the first was gone) starts from what the
    // state already holds rather than waiting for its next change.
    header.update();
    updateNotice();
}

MainComponent::~MainComponent()
{
    // The state can outlive this window, and its callbacks capture `this`, so they are taken back
    // before the members go.
    state.removeChangeListener (this);
    state.onOpenProduct = nullptr;
    state.onNotice = nullptr;
    viewport.setViewedComponent (nullptr, false);
}

bool MainComponent::isSignedIn() const
{
    return state.auth.isSignedIn();
}

//==============================================================================
juce::Component& MainComponent::pageComponent (Page page)
{
    switch (page)
    {
        case Page::Library: return library;
        case Page::Downloads: return downloads;
        case Page::Settings: return settings;
        case Page::Beta: return beta;
        case Page::Admin: return admin;
    }

    return library;
}

void MainComponent::showPage (Page page)
{
    // The panel only starts closing; it animates itself out.
    if (productPanel.shownSlug().isNotEmpty())
        productPanel.close();

    // Must be set before updatePageSize(), because pageHeight() chooses its formula by the current
    // page.
    currentPage = page;
    header.setPage (page);

    // Detaching first makes the viewport attach the page afresh even when it is already the one
    // shown. The pages are members, hence false: the viewport must not delete them.
    viewport.setViewedComponent (nullptr, false);

    for (auto* each : std::initializer_list<juce::Component*> { &library, &downloads, &settings, &beta, &admin })
        each->setVisible (false);

    auto& shown = pageComponent (page);
    viewport.setViewedComponent (&shown, false);
    updatePageSize();
    shown.setVisible (true);
    // A page opens at its top, wherever the previous one was scrolled to.
    viewport.setViewPosition (0, 0);
}

int MainComponent::pageHeight (int width, int viewHeight)
{
    // Every case returns at least the viewport's height, so a short page still fills the visible
    // area.
    switch (currentPage)
    {
        case Page::Downloads:
        {
            auto jobs = (int) state.downloads.jobs().size();
            // Three jobs need 100 * 3 + 202 = 502; an empty list has a height of its own.
            return juce::jmax (viewHeight, jobs == 0 ? 452 : 100 * jobs + 202);
        }
        case Page::Settings: return juce::jmax (viewHeight, settings.preferredHeight());
        case Page::Beta:
        {
            // At a width of 1230 the usable part is capped at 1132, and 1132 / 212 gives 5
            // columns; narrow windows still count 3. Seven products then round up to (7 + 4) / 5 =
            // 2 rows and a height of 360 * 2 + 542 = 1262. No products count as one row.
            auto columns = juce::jmax (juce::jmin (width - 52, 1132) / 212, 3);
            auto rows = juce::jmax ((beta.productCount() + columns - 1) / columns, 1);
            return juce::jmax (viewHeight, 360 * rows + 542);
        }
        case Page::Admin: return juce::jmax (viewHeight, admin.preferredHeight (width));
        case Page::Library: break;
    }

    return juce::jmax (viewHeight, library.preferredHeight (width));
}

void MainComponent::updatePageSize()
{
    auto* page = viewport.getViewedComponent();

    if (page == nullptr)
        return;

    // The vertical bar comes and goes with the page's height, and the visible width with it,
    // so the width is taken again once the new height is in place.
    for (int attempt = 0; attempt < 2; ++attempt)
    {
        auto width = viewport.getMaximumVisibleWidth();

        if (width < 1)
            return;

        // The viewport scrolls by moving the page, so keeping its x and y keeps the scroll
        // position when only the height changes.
        page->setBounds (page->getX(), page->getY(), width, pageHeight (width, viewport.getHeight()));

        // An unchanged width means the height was computed for the right one. The limit of two
        // rounds prevents an endless loop where the bar's coming and going would keep changing the
        // answer.
        if (viewport.getMaximumVisibleWidth() == width)
            return;
    }
}

//==============================================================================
void MainComponent::openProduct (const juce::String& slug)
{
    // The panel takes everything below the header. The height is limited to 0 for a window shorter
    // than the notice and header.
    auto top = header.getBottom();
    productPanel.setBounds (0, top, getWidth(), juce::jmax (getHeight() - top, 0));
    productPanel.open (slug, 16);
}

void MainComponent::openDeepLink (const juce::String& link)
{
    // Text that is not a deep link changes nothing, not even a product still waiting from an
    // earlier link.
    if (! DeepLink::isDeepLink (DeepLink::unquote (link)))
        return;

    auto parsed = DeepLink::parse (link);

    // The latest link is what the user asked for: a product still waiting from an earlier
    // one must not open over it later.
    pendingProduct = {};

    if (parsed.route == "downloads")
    {
        showPage (Page::Downloads);
        return;
    }

    // Every remaining route lands on the library, so an install link with an invalid slug still
    // shows a page but opens no product.
    showPage (Page::Library);

    if (parsed.route != "install" || ! DeepLink::isValidSlug (parsed.argument))
        return;

    // A product the manifest does not list may only be missing because the manifest has not been
    // loaded yet. Its slug is kept, and changeListenerCallback() tries again once refreshing has
    // ended.
    if (state.manifest.find (parsed.argument) != nullptr)
        openProduct (parsed.argument);
    else
        pendingProduct = parsed.argument;
}

void MainComponent::showMessage (const juce::String& title, const juce::String& text)
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::InfoIcon)
                       .withTitle (title)
                       .withMessage (text)
                       .withButton ("OK")
                       .withAssociatedComponent (this);

    // Returns at once while the alert stays open; no callback is needed since its only button
    // carries no choice.
    juce::AlertWindow::showAsync (options, nullptr);
}

//==============================================================================
void MainComponent::resized()
{
    auto area = getLocalBounds();

    // Decided by the text, which updateNotice() sets before it asks for a new layout. In a window
    // 820 high the viewport gets 820 - 30 - 64 = 726 with a notice and 756 without.
    if (notice.getText().isNotEmpty())
        notice.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 30)));

    header.setBounds (area.removeFromTop (juce::jmin (area.getHeight(), 64)));
    viewport.setBounds (area);

    auto top = header.getBottom();
    productPanel.setBounds (0, top, getWidth(), juce::jmax (getHeight() - top, 0));
    updatePageSize();
}

void MainComponent::paint (juce::Graphics& g)
{
    // The canvas with a soft amber light from the top edge, left of centre. The light is
    // transparent beyond its radius, so only the box around it is kept as a picture, canvas
    // included: a repaint copies it rather than computing the gradient for every pixel.
    auto lit = lightArea();
    backgroundLight.paint (g, lit);

    // The kept picture already contains the canvas colour, so only the area outside it is filled.
    // Together the two cover the whole component.
    juce::RectangleList<int> rest (getLocalBounds());
    rest.subtract (lit);
    g.setColour (Palette::canvas);
    g.fillRectList (rest);
}

juce::Rectangle<int> MainComponent::lightArea() const
{
    auto w = (float) getWidth();
    // A square around the light's centre, as wide as its diameter. For a width of 1240 the centre
    // is at x = 223.2 and the radius 682, so the square spans -458.8 to 905.2; clipped to the
    // window, about 906 by 682 pixels remain.
    auto reach = juce::Rectangle<float> (0.18f * w - 0.55f * w, -0.55f * w, 1.1f * w, 1.1f * w);
    return reach.getSmallestIntegerContainer().getIntersection (getLocalBounds());
}

void MainComponent::paintBackground (juce::Graphics& g) const
{
    auto w = (float) getWidth();
    // The picture is declared opaque, so every pixel must be filled before the translucent
    // gradient goes on top.
    g.fillAll (Palette::canvas);

    // Window coordinates work inside the picture only because lightArea() starts at (0, 0): its
    // square always begins left of and above the window. A centre further right than the radius
    // would need an offset here.
    juce::Point<float> centre (0.18f * w, 0.0f);
    g.setGradientFill ({ Palette::accent.withAlpha ((juce::uint8) 0x24), centre,
                         Palette::accent.withAlpha ((juce::uint8) 0), centre.translated (0.55f * w, 0.0f), true });
    g.fillAll();
}

//==============================================================================
void MainComponent::updateNotice()
{
    auto text = state.notice;

    // A notice from the state takes precedence; the sign-in hint only fills an empty strip.
    if (text.isEmpty() && state.signingIn.load())
        text = signInWaitNotice;

    auto highlighted = state.connectivity == Connectivity::Unavailable || state.connectivity == Connectivity::OutOfDate;
    notice.setNotice (text, highlighted);

    auto shouldShow = text.isNotEmpty();

    // Only the strip's appearing or vanishing moves the parts below it; a changed text needs no
    // new layout.
    if (shouldShow != notice.isVisible())
    {
        notice.setVisible (shouldShow);
        resized();
    }
}

void MainComponent::changeListenerCallback (juce::ChangeBroadcaster*)
{
    header.update();

    if (currentPage == Page::Settings)
        updatePageSize();

    // The header hides the tabs of these pages under the same conditions, so without the switch
    // the user would stay on a page that has no tab.
    if (currentPage == Page::Admin && ! state.isStaff())
        showPage (Page::Library);

    if (currentPage == Page::Beta && (! isSignedIn() || state.betaSlugs.empty()))
        showPage (Page::Library);

    updateNotice();
    updatePageSize();

    // Waits until no refresh is running and the connectivity is known, since before that a missing
    // product proves nothing. The slug is cleared before the lookup, so there is a single attempt:
    // a product still not found is dropped rather than opened by some later change.
    if (pendingProduct.isNotEmpty() && state.refreshing.load() == 0 && state.connectivity != Connectivity::Unknown)
    {
        auto slug = std::exchange (pendingProduct, {});

        if (state.manifest.find (slug) != nullptr)
            openProduct (slug);
    }

    if (state.connectivity == Connectivity::OutOfDate && ! updateCheckStarted)
    {
        // Set before the call and never reset, so this window starts the check once, however many
        // changes arrive while the state is out of date.
        updateCheckStarted = true;
        updater::check (false);
    }
}

//==============================================================================
void MainComponent::saveSnapshots (const juce::File& folder)
{
    if (! folder.createDirectory())
        return;

    writePng (createComponentSnapshot (getLocalBounds(), true, 2.0f), folder.getChildFile ("window.png"));

    auto& panel = library.mainPanel();
    // The bottom 430 pixels: a panel 1000 high is captured from 570 down, a shorter one whole.
    auto lowest = panel.getLocalBounds().withTop (juce::jmax (0, panel.getHeight() - 430));
    writePng (panel.createComponentSnapshot (lowest, true, 2.0f), folder.getChildFile ("plugins.png"));

    if (const auto& inbox = state.currentMarketing().inbox; ! inbox.empty())
    {
        std::set<juce::String> everyId;

        for (auto& message : inbox)
            everyId.insert (message.id);

        // Built directly rather than through openFor(), which would mark the user's messages as
        // read just for a picture. With every id passed in, each message shows its unread dot.
        InboxPanel inboxPanel (state, everyId);
        juce::Image picture (juce::Image::ARGB, inboxPanel.getWidth() * 2, inboxPanel.getHeight() * 2, true);
        {
            // The inner block ends the Graphics object, and with it any pending drawing, before
            // the image is encoded. The paper colour is filled in first because the panel paints
            // no background of its own.
            juce::Graphics g (picture);
            g.addTransform (juce::AffineTransform::scale (2.0f));
            g.fillAll (Palette::paper);
            inboxPanel.paintEntireComponent (g, false);
        }
        writePng (picture, folder.getChildFile ("inbox.png"));
    }

    saveComponentMap (folder);
}

void MainComponent::saveComponentMap (const juce::File& folder)
{
    if (! folder.createDirectory())
        return;

    auto text = juce::JSON::toString (componentMap());
    // The byte count leaves out the terminating zero, so the file holds only the JSON text.
    writeFile (juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8()), folder.getChildFile ("components.json"));
}

juce::var MainComponent::componentMap()
{
    juce::Array<juce::var> items;
    ComponentMap::collect (*this, header, "header", header.getBounds(), items);

    // A closing panel is still visible while it animates out. It counts as closed here, so the map
    // lists the page that is coming back instead of buttons about to disappear.
    auto panelOpen = productPanel.isVisible() && productPanel.shownSlug().isNotEmpty() && ! productPanel.isClosing();

    if (panelOpen)
        ComponentMap::collect (*this, productPanel, "panel", productPanel.getBounds(), items);
    else if (auto* page = viewport.getViewedComponent())
        ComponentMap::collect (*this, *page, "page",
                               viewport.getBounds().withSize (viewport.getMaximumVisibleWidth(),
                                                              viewport.getMaximumVisibleHeight()),
                               items);

    ComponentMap::collectPopups (*this, items);
    ComponentMap::collectDialogs (*this, items);

    auto* panel = new juce::DynamicObject();
    panel->setProperty ("open", panelOpen);
    panel->setProperty ("slug", panelOpen ? productPanel.shownSlug() : juce::String());

    auto* map = new juce::DynamicObject();
    map->setProperty ("width", getWidth());
    map->setProperty ("height", getHeight());
    auto onScreen = getScreenPosition();
    map->setProperty ("screenX", onScreen.x);
    map->setProperty ("screenY", onScreen.y);
    map->setProperty ("page", nameOfPage (currentPage));
    // The var takes shared ownership of the object, which is reference-counted; the map itself is
    // handed over the same way on return.
    map->setProperty ("panel", juce::var (panel));
    map->setProperty ("buttonDown", juce::ModifierKeys::currentModifiers.isAnyMouseButtonDown());
    map->setProperty ("items", items);
    return juce::var (map);
}

//==============================================================================
juce::StringArray MainComponent::benchmarkRepaints()
{
    juce::StringArray lines;

    for (auto page : { Page::Library, Page::Downloads, Page::Settings })
    {
        showPage (page);

        // At least one pixel each way, so that a component without a size still gets a valid
        // image.
        juce::Image image (juce::Image::ARGB, juce::jmax (1, getWidth() * 2), juce::jmax (1, getHeight() * 2), true);
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale (2.0f));

        // One paint first: what a window at this scale keeps (card surfaces, the light) is made
        // by its first frame, and the figure is the steady repaint after it.
        paintEntireComponent (g, true);

        constexpr int paints = 10;
        auto start = juce::Time::getHighResolutionTicks();

        for (int i = 0; i < paints; ++i)
            paintEntireComponent (g, true);

        auto seconds = juce::Time::highResolutionTicksToSeconds (juce::Time::getHighResolutionTicks() - start);
        // The average of the timed paints: 0.25 seconds for ten of them is reported as 25.0 ms.
        auto line = "bench page " + juce::String ((int) page) + ": " + juce::String (seconds * 1000.0 / paints, 1)
                    + " ms per full repaint at 2x";
        juce::Logger::writeToLog (line);
        lines.add (line);
    }

    // The run really switches pages in the window and ends on the library, whichever page was open
    // before.
    showPage (Page::Library);
    return lines;
}
} // namespace velm::ui
