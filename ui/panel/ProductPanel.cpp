/*
 * Shows one product of the catalogue on a card over a dimmed page, with its actions, its formats
 * on this computer, its notes and links. Opening stores the slug and builds the parts that depend
 * on the product; later changes of the state either rebuild those parts or only refresh buttons
 * and row texts, depending on a signature string. A vertical-blank callback drives the fade both
 * ways from one start time. The slug stays set until the closing fade ends, and an empty slug
 * means that the panel is idle. Products are looked up again by slug at each use, and no pointer
 * to one is kept.
 */
#include "ui/panel/ProductPanel.h"

#include "installs/Versions.h"
#include "platform/PlatformNames.h"
#include "site/Links.h"
#include "site/SiteConstants.h"
#include "ui/cards/ActionButton.h"
#include "ui/look/Easing.h"
#include "ui/look/Palette.h"
#include "ui/panel/ProductPanelFeature.h"
#include "ui/widgets/AnimationClock.h"

namespace velm::ui
{
namespace
{
using Kind = ProductAction::Kind;

constexpr double openingMs = 500.0;
constexpr double closingMs = 280.0;
// The layout in resized() holds sums of these values as plain numbers: 96 is two insets and two
// column gaps (52 + 44), and 108 is two insets and the footer (52 + 56). Change them together.
constexpr int inset = 26;
constexpr int columnGap = 22;
constexpr int footerHeight = 56;
constexpr int buttonBarHeight = 44;
constexpr int rowPitch = 62;
constexpr int factGap = 11;
constexpr int linkPitch = 40;
constexpr const char* uninstallerFormat = "Uninstaller";

juce::String dot()
{
    // The separator is not ASCII, so its bytes are passed explicitly as UTF-8; the plain char
    // constructor of juce::String expects ASCII.
    return juce::String (juce::CharPointer_UTF8 (" \xc2\xb7 "));
}

/** The bundles that get a row: every one but the uninstaller. */
std::vector<BundleEntry> formatBundles (const Product& product)
{
    std::vector<BundleEntry> bundles;

    // A product without a build gives an empty list, hence no rows and no formats caption.
    if (product.build)
        for (auto& bundle : product.build->bundles)
            if (bundle.format != uninstallerFormat)
                bundles.push_back (bundle);

    return bundles;
}

// Returns the entry even when its found flag is false, so the caller checks that flag too. The
// pointer leads into the installation's own list and must not outlive it.
const InstalledFormat* installedFormat (const Installation* installation, const juce::String& format)
{
    if (installation == nullptr)
        return nullptr;

    for (auto& entry : installation->formats)
        if (entry.format == format)
            return &entry;

    return nullptr;
}

// A null installation counts as nothing found; refresh() relies on this to guard its read of
// hasUninstaller.
bool anyFound (const Installation* installation)
{
    if (installation == nullptr)
        return false;

    for (auto& entry : installation->formats)
        if (entry.found)
            return true;

    return false;
}
} // namespace

ProductPanel::ProductPanel (AppState& appState)
    : state (appState), header (std::make_unique<Feature> (appState)),
      formatsCaption (formatsCaptionText (computerName()))
{
    // Needed for Escape: keyPressed() is only reached while the panel, or a child that passes the
    // key on, has the focus.
    setWantsKeyboardFocus (true);
    addAndMakeVisible (card);
    card.addAndMakeVisible (*header);
    // The three buttons and the formats caption start hidden; refresh() and buildFormatRows()
    // decide later whether they show.
    card.addChildComponent (actionButton);
    card.addChildComponent (reinstallButton);
    card.addChildComponent (uninstallButton);
    card.addAndMakeVisible (closeButton);
    card.addChildComponent (formatsCaption);

    actionButton.onClick = [this]
    {
        pressAction();
    };
    reinstallButton.onClick = [this]
    {
        pressReinstall();
    };
    uninstallButton.onClick = [this]
    {
        state.uninstall (slug);
    };
    closeButton.onClick = [this]
    {
        close();
    };

    // The callback comes with each display frame, so a hidden panel skips the work. A settled one
    // still runs animate(), which then finds nothing changed and does not repaint.
    animation = juce::VBlankAttachment (this,
                                        [this]
                                        {
                                            if (isVisible())
                                                animate();
                                        });
    state.addChangeListener (this);
}

ProductPanel::~ProductPanel()
{
    state.removeChangeListener (this);
    clearBuiltComponents();
}

//==============================================================================
juce::String ProductPanel::formatsCaptionText (const juce::String& computer)
{
    // A name of blanks only counts as no name; " Studio " gives "Found on Studio".
    auto name = computer.trim();
    return name.isNotEmpty() ? "Found on " + name : juce::String ("On this computer");
}

// Cuts the text at the last separator without looking at the disk. With "/" as the separator,
// "/Plug-Ins/AU/Tone.component" gives "/Plug-Ins/AU" and "/Tone" gives "/". A path without a
// separator comes back whole, so an empty path stays empty and the row shows no folder.
juce::String ProductPanel::folderOf (const juce::String& path)
{
    auto last = path.lastIndexOfChar (platform::names::pathSeparator);

    if (last < 0)
        return path;

    if (last == 0)
        return juce::String::charToString (platform::names::pathSeparator);

    return path.substring (0, last);
}

juce::String ProductPanel::formatTitle (const juce::String& format)
{
    if (format == "AU")
        return "Audio Unit";

    if (format == "AAX")
        return "AAX for Pro Tools";

    if (format == "Standalone")
        return "Standalone app";

    // Any other format, such as "VST3", is shown under its own name.
    return format;
}

//==============================================================================
void ProductPanel::open (const juce::String& newSlug, int newTopMargin)
{
    slug = newSlug;
    topMargin = newTopMargin;
    // Opening during a closing fade cancels it. The flag has to be cleared before rebuild(),
    // because close() returns at once while it is set.
    closing = false;
    startMs = animationTimeMs();
    // Undoes what close() switched off; without this a panel opened a second time would let clicks
    // through to the page.
    setInterceptsMouseClicks (true, true);
    setVisible (true);
    toFront (true);
    // This comes after setVisible(), since a slug that the catalogue lacks makes rebuild() close
    // the panel again, and showing it afterwards would bring back an empty one. The top margin is
    // set earlier because rebuild() ends up in resized(), which reads it.
    rebuild();

    // The first frame is the opening's first, not what the last opening left.
    if (slug.isNotEmpty() && ! closing)
        animate();
}

void ProductPanel::close()
{
    // A second close during the fade must not restart its clock.
    if (slug.isEmpty() || closing)
        return;

    // Before its first frame nothing of the panel shows, so there is nothing to fade out: a
    // product that is gone when it opens must not flash a dark page and an empty card.
    if (appear <= 0.0f)
    {
        finishClosing();
        return;
    }

    // What fades out is gone for the pointer: a click right after "Close" reaches the page.
    closing = true;
    startMs = animationTimeMs();
    setInterceptsMouseClicks (false, false);
}

void ProductPanel::finishClosing()
{
    closing = false;
    // From here on changeListenerCallback() ignores the state. The built rows, facts and links
    // stay in the card until the next rebuild or the destructor removes them.
    slug = {};
    setVisible (false);
}

void ProductPanel::animate()
{
    // t is the elapsed share of the running phase: 140 ms into closing is 0.5, 250 ms into opening
    // is 0.5 as well. It passes 1 once the phase is over, so the values taken from it are limited
    // below.
    auto t = (float) ((animationTimeMs() - startMs) / (closing ? closingMs : openingMs));
    auto e = easeOutQuart (t);

    // Closing runs the same curve backwards, from fully shown to gone.
    if (closing)
        e = 1.0f - e;

    auto changed = false;

    if (! juce::approximatelyEqual (e, appear))
    {
        appear = juce::jlimit (0.0f, 1.0f, e);
        changed = true;
    }

    // Opening, the card is opaque after about 280 ms while it still settles.
    auto alpha = closing ? appear : juce::jlimit (0.0f, 1.0f, t * 1.8f);

    if (! juce::approximatelyEqual (alpha, cardAlpha))
    {
        cardAlpha = alpha;
        card.setAlpha (alpha);
        changed = true;
    }

    if (changed)
    {
        // Settled, the card gets no transform at all, so that its text is drawn unscaled.
        if (appear >= 1.0f)
        {
            card.setTransform ({});
        }
        else
        {
            // The card grows from 98.5 % to full size about the middle of its top edge while it
            // drops 12 px into place. At appear 0.5 the scale is 0.9925 and the card sits 6 px too
            // high.
            auto scale = 0.985f + 0.015f * appear;
            card.setTransform (juce::AffineTransform::scale (scale, scale,
                                                             (float) card.getX() + (float) card.getWidth() * 0.5f,
                                                             (float) card.getY())
                                   .translated (0.0f, -12.0f * (1.0f - appear)));
        }

        repaint();
    }

    // The last frame is applied before the panel hides, which leaves appear at the end of the
    // curve. close() and the next opening read that value to tell whether anything shows.
    if (closing && t >= 1.0f)
        finishClosing();
}

//==============================================================================
juce::String ProductPanel::computeSignature (const Product& product) const
{
    // Collects what decides which parts exist, so a change of the text means a rebuild. A
    // signed-in user with a "free_public" product, two installed formats, one release and two
    // bundles gives "free_public|1|2|1|AU,Standalone,"; without an installation the third field is
    // empty.
    juce::String text;
    text << state.ownership (product) << "|" << (state.auth.isSignedIn() ? 1 : 0) << "|";

    if (auto* installation = state.installationFor (product))
        text << (int) installation->formats.size();

    text << "|" << (int) product.releaseNotes.size() << "|";

    // The rows are made from the bundles, so a catalogue that lists other formats builds them again.
    for (auto& bundle : formatBundles (product))
        text << bundle.format << ",";

    return text;
}

void ProductPanel::changeListenerCallback (juce::ChangeBroadcaster*)
{
    if (slug.isEmpty())
        return;

    auto* product = state.manifest.find (slug);

    // A rebuild replaces the parts and plays the entrance again, so it is kept for a changed
    // signature; other changes, such as a new action for the button, take the refresh. A product
    // that left the catalogue also goes to rebuild(), which closes the panel.
    if (product == nullptr || computeSignature (*product) != signature)
        rebuild();
    else
        refresh();
}

void ProductPanel::clearBuiltComponents()
{
    // The card holds plain pointers to these parts, so they leave it before their owners here are
    // emptied.
    for (auto& row : formatRows)
        card.removeChildComponent (row.get());

    for (auto& fact : facts)
        card.removeChildComponent (fact.get());

    for (auto& link : links)
        card.removeChildComponent (link.get());

    card.removeChildComponent (notesCaption.get());
    card.removeChildComponent (platformLine.get());

    formatRows.clear();
    facts.clear();
    links.clear();
    notesCaption.reset();
    platformLine.reset();
}

void ProductPanel::rebuild()
{
    auto* product = state.manifest.find (slug);

    if (product == nullptr)
    {
        close();
        return;
    }

    // Stored before the parts are built, so that the next change of the state is compared with the
    // product they were made from.
    signature = computeSignature (*product);
    clearBuiltComponents();
    header->setSlug (slug);

    buildFormatRows (*product);

    notesCaption = std::make_unique<Label> (product->releaseNotes.empty()
                                                ? juce::String ("About")
                                                : "What is new in " + product->releaseNotes.front().version);
    card.addAndMakeVisible (*notesCaption);

    buildFacts (*product);
    buildLinks (*product);
    buildPlatformLine (*product);

    // The new rows have only titles and no bounds yet; refresh() fills in their status and lays
    // out the card. The entrance comes last because its list needs the finished parts.
    refresh();
    startEntrance();
}

void ProductPanel::buildFormatRows (const Product& product)
{
    for (auto& bundle : formatBundles (product))
    {
        auto row = std::make_unique<ProductRow> (state.imageCache);
        ProductRow::Content content;
        // The monogram is set once here and kept by refreshFormatRows(), which starts from the
        // row's present content.
        content.monogram = bundle.format == "Standalone" ? juce::String ("APP") : bundle.format;
        content.title = formatTitle (bundle.format);
        row->setContent (content);
        // Rows here only inform; nothing happens on a click.
        row->setMouseCursor (juce::MouseCursor::NormalCursor);
        card.addAndMakeVisible (*row);
        formatRows.push_back (std::move (row));
    }

    formatsCaption.setVisible (! formatRows.empty());
}

void ProductPanel::buildFacts (const Product& product)
{
    juce::StringArray texts;

    // Release notes take precedence over the status, and only the first release is read: of seven
    // notes the first five are shown. A product with no notes and neither of the two statuses gets
    // no facts.
    if (! product.releaseNotes.empty())
    {
        auto& notes = product.releaseNotes.front().notes;

        for (int i = 0; i < juce::jmin (5, notes.size()); ++i)
            texts.add (notes[i]);
    }
    else if (product.status == "coming_soon")
    {
        texts.add ("In development, and not on pre-order yet");
        texts.add ("When it ships, " + juce::String (identity::applicationName) + " lists it here to install");
        texts.add ("Built for macOS first");
    }
    else if (product.status == "preorder")
    {
        auto launch = launchLabel (product);
        // Without a launch label the sentence ends at "ships"; the label "October" would add ",
        // planned for October".
        texts.add ("Arrives in your library the day it ships" + (launch.isNotEmpty() ? ", planned for " + launch : ""));
        texts.add (juce::String (identity::applicationName) + " installs it for you on release day");
        texts.add ("Runs on macOS 11 or later");
    }

    for (auto& text : texts)
    {
        auto fact = std::make_unique<FactItem> (text);
        card.addAndMakeVisible (*fact);
        facts.push_back (std::move (fact));
    }
}

void ProductPanel::buildLinks (const Product& product)
{
    auto addLink = [this] (const juce::String& text, const juce::String& url)
    {
        auto link = std::make_unique<LinkItem>();
        link->setText (text);
        // The address is captured by value, since the click comes long after this call and its
        // arguments are gone.
        link->onClick = [url]
        {
            openLink (url);
        };
        card.addAndMakeVisible (*link);
        links.push_back (std::move (link));
    };

    addLink ("Product page", product.productUrl);

    // Products that are coming soon or in beta have the product page as their one link;
    // contentHeight() counts the links, so the card follows.
    if (product.status != "coming_soon" && product.status != "beta")
        addLink ("Full changelog", site::changelogUrl());
}

void ProductPanel::buildPlatformLine (const Product& product)
{
    juce::String text;

    // An existing build wins over the status. When no case applies the line is still made, with
    // empty text.
    if (product.build)
    {
        text = platform::names::buildPlatform;

        if (! product.build->formats.isEmpty())
            text << dot() << product.build->formats.joinIntoString (", ");
    }
    else if (product.status == "preorder")
    {
        text = "macOS 11 or later at launch";
    }
    else if (product.status == "coming_soon")
    {
        text = "macOS at launch";
    }

    platformLine = std::make_unique<FootLink>();
    platformLine->setText (text);
    // The link widget serves as plain text here, so it takes neither clicks nor a hand cursor.
    platformLine->setInterceptsMouseClicks (false, false);
    platformLine->setMouseCursor (juce::MouseCursor::NormalCursor);
    card.addAndMakeVisible (*platformLine);
}

void ProductPanel::startEntrance()
{
    // The list runs through the columns from left to right and each from top to bottom. Hidden
    // buttons are included; the platform line and "Close" are not.
    std::vector<juce::Component*> order { header.get(), &actionButton, &reinstallButton, &uninstallButton,
                                          &formatsCaption };

    for (auto& row : formatRows)
        order.push_back (row.get());

    order.push_back (notesCaption.get());

    for (auto& fact : facts)
        order.push_back (fact.get());

    for (auto& link : links)
        order.push_back (link.get());

    reveal.start (order);
}

//==============================================================================
void ProductPanel::refresh()
{
    auto* product = state.manifest.find (slug);

    if (product == nullptr)
        return;

    auto action = state.productAction (*product);
    applyAction (actionButton, action);
    actionButton.setStyle (VelmButton::Style::Primary);
    // A waiting review stays clickable even when the action says it is disabled, because the click
    // is how the user confirms the installer.
    actionButton.setEnabled (action.enabled || action.kind == Kind::Review);
    actionButton.setVisible (action.kind != Kind::None && action.kind != Kind::Installed &&
                             action.kind != Kind::PreOrdered);
    actionButton.repaint();

    auto* installation = state.installationFor (*product);
    uninstallButton.setVisible (anyFound (installation) && installation->hasUninstaller);
    // The main button is hidden for an installed product, so it and "reinstall" do not show
    // together. pressReinstall() tests the same two conditions.
    reinstallButton.setVisible (action.kind == Kind::Installed && state.connectivity == Connectivity::Online);

    refreshFormatRows (*product);
    header->repaint();
    // Buttons may have appeared or gone, which changes the button bar and the height of the card
    // even though the panel's own size is the same.
    resized();
}

void ProductPanel::refreshFormatRows (const Product& product)
{
    auto bundles = formatBundles (product);
    auto* installation = state.installationFor (product);
    auto buildVersion = product.build ? product.build->version : juce::String();

    // Rows and bundles are paired by index. This holds because the signature lists the bundle
    // formats in order, so another list rebuilds the rows first; the double bound covers lists of
    // unequal length.
    for (size_t i = 0; i < formatRows.size() && i < bundles.size(); ++i)
    {
        auto& row = *formatRows[i];
        auto content = row.getContent();
        content.title = formatTitle (bundles[i].format);
        content.status = {};
        content.subtitle = "Not installed";

        if (auto* entry = installedFormat (installation, bundles[i].format); entry != nullptr && entry->found)
        {
            // An installed "1.2.0" against a build "1.3.0" gives "Update to 1.3.0". An entry
            // without a version gets no update status and reads "Version unknown".
            if (entry->version.isNotEmpty() && compareVersions (entry->version, buildVersion) < 0)
                content.status = "Update to " + buildVersion;

            content.subtitle = "Version " + (entry->version.isNotEmpty() ? entry->version : juce::String ("unknown"));

            // Formats known only from an uninstall entry have no path to show.
            if (auto folder = folderOf (entry->path); folder.isNotEmpty())
                content.subtitle << dot() << folder;
        }

        row.setContent (content);
    }
}

//==============================================================================
bool ProductPanel::hasButtonBar() const
{
    return actionButton.isVisible() || reinstallButton.isVisible() || uninstallButton.isVisible();
}

// Gives the height of the tallest column, measured from the card's top inset. The numbers mirror
// the positions in resized(): two facts of 34 px and two links need 26 + (34 + 11 + 34) + 12 + 80
// = 197. A spacing changed in one place has to change in the other.
int ProductPanel::contentHeight (int leftWidth, int rightWidth) const
{
    auto left =
        Feature::preferredHeight (state.manifest.find (slug), leftWidth) + 10 + (hasButtonBar() ? buttonBarHeight : 0);
    // Three rows need 3 * 62 + 38 = 224; the last one ends 208 px below the inset, which leaves 16
    // px free.
    auto middle = formatRows.empty() ? 0 : rowPitch * (int) formatRows.size() + 38;

    auto factsHeight = 0;

    for (auto& fact : facts)
        factsHeight += fact->preferredHeight (rightWidth) + factGap;

    if (! facts.empty())
        factsHeight -= factGap;

    auto right = 26 + factsHeight + 12 + linkPitch * (int) links.size();
    return juce::jmax (left, middle, right);
}

void ProductPanel::layOutButtonBar (juce::Rectangle<int> bar)
{
    auto x = bar.getX();
    auto place = [&] (VelmButton& button, int width, int height, int gap)
    {
        // A button gets at most what is left of the bar, down to a width of 0, so the later
        // buttons shrink first in a narrow column.
        width = juce::jlimit (0, juce::jmax (bar.getRight() - x, 0), width);
        button.setBounds (x, bar.getY() + (bar.getHeight() - height) / 2, width, height);
        x += width + gap;
    };

    if (actionButton.isVisible())
        place (actionButton, juce::jmax (actionButton.idealWidth(), 140), 38, 10);

    if (reinstallButton.isVisible())
        place (reinstallButton, reinstallButton.idealWidth() + 10, 32, 6);

    if (uninstallButton.isVisible())
        place (uninstallButton, uninstallButton.idealWidth() + 10, 32, 0);
}

void ProductPanel::resized()
{
    // The columns share the width as 1.05 : 1 : 0.85, which adds up to 2.9. A card of 1120 px has
    // 1024 to share: 371 left, 353 in the middle, and the right column takes the remaining 300, so
    // rounding leaves no gap. The lower limits keep a very small window from giving negative
    // widths.
    const auto cardWidth = juce::jmax (juce::jmin (getWidth() - 64, 1120), 0);
    const auto c = (double) (cardWidth - 96);
    const auto leftWidth = juce::jmax (juce::roundToInt (c * 1.05 / 2.9), 0);
    const auto middleWidth = juce::jmax (juce::roundToInt (c / 2.9), 0);
    const auto rightWidth = juce::jmax (cardWidth - 2 * inset - 2 * columnGap - leftWidth - middleWidth, 0);
    const auto leftX = inset;
    const auto middleX = leftX + leftWidth + columnGap;
    const auto rightX = middleX + middleWidth + columnGap;

    // The body is as tall as its content but no taller than the window allows, where 132 is the
    // 108 of the card's frame and 24 px below it. With a height of 800 and a top margin of 60 the
    // limit is 608; the limit itself does not fall below 300.
    const auto body =
        juce::jmin (juce::jmax (getHeight() - topMargin - 132, 300), contentHeight (leftWidth, rightWidth));
    const auto cardHeight = body + 108;
    card.setBounds ((getWidth() - cardWidth) / 2, topMargin, cardWidth, cardHeight);

    // Left: the product, with the buttons in a bar at the foot of the column.
    if (hasButtonBar())
    {
        juce::Rectangle<int> bar (leftX, inset + body - buttonBarHeight, leftWidth, buttonBarHeight);
        header->setBounds (leftX, inset, leftWidth, juce::jmax (bar.getY() - 10 - inset, 0));
        layOutButtonBar (bar);
    }
    else
    {
        header->setBounds (leftX, inset, leftWidth, body);
    }

    // Middle: the formats on this computer.
    formatsCaption.setBounds (middleX, inset, middleWidth, 20);

    for (size_t i = 0; i < formatRows.size(); ++i)
        formatRows[i]->setBounds (middleX, 52 + rowPitch * (int) i, middleWidth, 58);

    // Right: what is new, or what to know, then the links.
    if (notesCaption != nullptr)
        notesCaption->setBounds (rightX, inset, rightWidth, 20);

    auto y = 52;

    for (auto& fact : facts)
    {
        auto height = fact->preferredHeight (rightWidth);
        fact->setBounds (rightX, y, rightWidth, height);
        y += height + factGap;
    }

    // Takes back the gap after the last fact, as contentHeight() does, so that the links start 12
    // px below the text.
    if (! facts.empty())
        y -= factGap;

    y += 12;

    for (size_t i = 0; i < links.size(); ++i)
        links[i]->setBounds (rightX, y + linkPitch * (int) i, rightWidth, 38);

    // Footer: the platform facts, and "Close" at the right.
    const auto bandTop = cardHeight - footerHeight;
    const auto closeWidth = closeButton.idealWidth() + 6;
    // "Close" is placed from the right edge first; the platform line then gets what remains, less
    // 12 px.
    const auto closeX = cardWidth - inset - closeWidth;
    closeButton.setBounds (closeX, bandTop + (footerHeight - 30) / 2, closeWidth, 30);

    if (platformLine != nullptr)
        platformLine->setBounds (inset, bandTop, juce::jmax (closeX - 12 - inset, 0), footerHeight);
}

//==============================================================================
void ProductPanel::paint (juce::Graphics& g)
{
    auto alphaByte = [this] (float amount)
    {
        // The dimming follows the fade: fully open, the top has alpha 115 and the foot 140; at
        // appear 0.5 they are 57 and 70.
        return (juce::uint8) juce::jlimit (0, 255, juce::roundToInt (amount * appear * 255.0f));
    };

    g.setGradientFill ({ Palette::ink.withAlpha (alphaByte (0.45f)), 0.0f, 0.0f,
                         Palette::ink.withAlpha (alphaByte (0.55f)), 0.0f, (float) getHeight(), false });
    g.fillAll();
}

bool ProductPanel::keyPressed (const juce::KeyPress& key)
{
    auto modifiers = key.getModifiers();

    // Returning false hands the key on to the parent component; Escape with Shift, Ctrl or Alt is
    // not taken.
    if (key.getKeyCode() != juce::KeyPress::escapeKey || modifiers.isShiftDown() || modifiers.isCtrlDown() ||
        modifiers.isAltDown())
        return false;

    close();
    return true;
}

void ProductPanel::mouseUp (const juce::MouseEvent& event)
{
    // The place of release counts: a press on the dimmed page that ends over the card keeps the
    // panel open.
    if (! card.getBounds().contains (event.getEventRelativeTo (this).getPosition()))
        close();
}

//==============================================================================
void ProductPanel::pressAction()
{
    // The product may have left the catalogue since the button was last refreshed, so it is looked
    // up again.
    auto* product = state.manifest.find (slug);

    if (product == nullptr)
        return;

    // A job that waits for the user's word on its installer goes on; no new download starts.
    if (state.productAction (*product).kind == Kind::Review)
    {
        if (auto job = state.downloads.latestJobFor (slug))
            state.downloads.confirmUnsigned (job->id);

        return;
    }

    state.performPrimaryAction (*product);
}

void ProductPanel::pressReinstall()
{
    auto* product = state.manifest.find (slug);

    if (product == nullptr)
        return;

    // The state may have moved on since the button was shown, so its conditions are tested again
    // before a download is queued.
    if (state.productAction (*product).kind != Kind::Installed || state.connectivity != Connectivity::Online)
        return;

    state.downloads.enqueue (*product, state.ownership (*product) == "free_public");
    // Tells the listeners of the state about the new job; this panel is one of them and updates
    // its buttons in response.
    state.sendChangeMessage();
}
} // namespace velm::ui
