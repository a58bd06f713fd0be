// Renders the whole design vocabulary on one sheet: palette, type scale, surface painters and
// every shared widget in its states. Time is frozen so that hover and switch animations can
// be shown settled. Paints into an image; no display is needed.

#include "site/SiteConstants.h"
#include "ui/cards/ArtCard.h"
#include "ui/cards/FeatureCard.h"
#include "ui/cards/MarketingBanner.h"
#include "ui/cards/MegaCard.h"
#include "ui/cards/ProductRow.h"
#include "ui/cards/PromoCard.h"
#include "ui/cards/StatusStrip.h"
#include "ui/look/Fonts.h"
#include "ui/look/Logo.h"
#include "ui/look/Palette.h"
#include "ui/look/Surfaces.h"
#include "ui/look/TextLayout.h"
#include "ui/look/VelmLookAndFeel.h"
#include "ui/widgets/AnimationClock.h"
#include "ui/widgets/DismissButton.h"
#include "ui/widgets/FactItem.h"
#include "ui/widgets/FootLink.h"
#include "ui/widgets/Label.h"
#include "ui/widgets/LinkItem.h"
#include "ui/widgets/RowChip.h"
#include "ui/widgets/Toggle.h"
#include "ui/widgets/VelmButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <iostream>

namespace velm::ui
{
namespace
{
// Layout is done in these units; the scale of 2 is applied once, in renderSheet(), so the finished
// picture is 2560 pixels wide.
constexpr int sheetWidth = 1280;
constexpr float sheetScale = 2.0f;
constexpr float left = 40.0f;

/** Frozen time: animations move only when the sheet moves the clock on. */
class FrozenClock final
{
public:
    FrozenClock()
    {
        // The callback holds a pointer to this object, so the clock must stay where it is and
        // outlive every animation step that reads the time.
        setAnimationTimeSource ([this] { return now; });
    }
    // An empty function hands time back to the default source; without this the callback would
    // point at a dead object.
    ~FrozenClock() { setAnimationTimeSource ({}); }

    // Set the animation's target first, then call this, then paint. Time jumps a whole second and
    // a single timer step follows, so an animation that needs longer than that would be drawn
    // midway.
    void settle (Smoothed& animation)
    {
        now += 1000.0;
        // No message loop runs while the sheet is painted, so the timer never fires by itself. The
        // cast reaches the callback through Timer, where it is public, whatever access Smoothed
        // gives its override.
        static_cast<juce::Timer&> (animation).timerCallback();
    }

private:
    // Milliseconds. The value keeps growing from widget to widget within one pass and never goes
    // back.
    double now = 0.0;
};

/** A plain parent, used disabled to show buttons inside a disabled container. */
class Holder final : public juce::Component
{
};

// Paints a component with its children as if its top left corner were at `at`; its own position is
// ignored, and it needs no window.
void paintAt (juce::Graphics& g, juce::Component& component, juce::Point<float> at)
{
    // Restores the transform on return, so that callers go on in sheet coordinates.
    juce::Graphics::ScopedSaveState saved (g);
    g.addTransform (juce::AffineTransform::translation (at));
    component.paintEntireComponent (g, false);
}

// `y` is the top of a 14 px line. Text wider than 220 px is cut with an ellipsis.
void caption (juce::Graphics& g, const juce::String& text, float x, float y)
{
    g.setFont (monoFont (9.5f, 0.08f));
    g.setColour (inkAlpha (0.6f));
    g.drawText (text, juce::Rectangle<float> (x, y, 220.0f, 14.0f), juce::Justification::centredLeft, true);
}

// Draws a rule across the sheet with the title below it and returns where the content starts. The
// title covers y + 10 to y + 26, which leaves 10 px before the returned y + 36.
float section (juce::Graphics& g, const juce::String& title, float y)
{
    g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x12));
    g.fillRect (left, y, (float) sheetWidth - 2.0f * left, 1.0f);
    paintEyebrow (g, title, { left, y + 10.0f, 600.0f, 16.0f }, Palette::sienna);
    return y + 36.0f;
}

// Makes a stand-alone picture from palette colours, so the artwork painters can be shown without
// loading a file. All its shapes are sized from the requested width and height.
juce::Image sampleArtwork (int width, int height)
{
    juce::Image art (juce::Image::ARGB, width, height, true);
    juce::Graphics g (art);
    auto area = art.getBounds().toFloat();
    g.setGradientFill ({ Palette::siennaDeep, area.getTopLeft(), Palette::accent, area.getBottomRight(), false });
    g.fillRect (area);
    g.setColour (Palette::paper.withAlpha ((juce::uint8) 0xd0));
    // The inset is taken from the width on all four sides. 240 by 240 gives a disc about 106
    // across; 320 by 200 gives a flat ellipse of about 141 by 21.
    g.fillEllipse (area.reduced (area.getWidth() * 0.28f));
    g.setColour (Palette::inkStrong);
    g.fillRect (area.withTrimmedTop (area.getHeight() * 0.82f));
    g.setColour (Palette::paper);
    g.setFont (uiFont (area.getHeight() * 0.1f, FontWeight::ExtraBold, 0.04f));
    g.drawText ("VELM VERB", area.withTrimmedTop (area.getHeight() * 0.82f), juce::Justification::centred, false);
    return art;
}

// Like the other section painters, takes the top of its section and returns the top of the next.
// That return value is the only link between sections, so it has to cover everything painted,
// captions included.
float paintBrand (juce::Graphics& g, float y)
{
    y = section (g, "Logo and header lockup", y);
    auto logo = logoImage();
    g.drawImage (logo, { left, y, 433.0f, 144.0f }, juce::RectanglePlacement::stretchToFit);
    caption (g, "orvo-logo.png at half size", left, y + 148.0f);

    // The header draws the logo 30 px tall as a mask, then a divider and the product word.
    juce::Rectangle<float> header (520.0f, y + 40.0f, 420.0f, 64.0f);
    g.setColour (Palette::canvas.withAlpha ((juce::uint8) 0xdb));
    g.fillRect (header);
    g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x0f));
    // removeFromBottom() also shortens `header`, so the full bar has to be filled before this line
    // is drawn over its last pixel row.
    g.fillRect (header.removeFromBottom (1.0f));
    // Keeps the logo's proportions at 30 px height: an image three times as wide as high gives 90.
    // The image must have a height above zero.
    auto logoWidth = 30.0f * (float) logo.getWidth() / (float) logo.getHeight();
    // Middle of the 64 px bar that starts at y + 40; the logo, divider and word are all centred on
    // it.
    auto midY = y + 40.0f + 32.0f;
    g.setColour (Palette::inkStrong);
    g.setImageResamplingQuality (juce::Graphics::highResamplingQuality);
    // The final `true` uses only the image's alpha and fills it with the current colour, so the
    // logo comes out in inkStrong whatever its own colours are.
    g.drawImage (logo, { 520.0f + 32.0f, midY - 15.0f, logoWidth, 30.0f }, juce::RectanglePlacement::stretchToFit,
                 true);
    g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x24));
    // 48 is the 32 px left margin plus a 16 px gap after the logo. The word starts another 16 px
    // further on, at 64.
    g.fillRect (520.0f + logoWidth + 48.0f, midY - 10.0f, 1.0f, 20.0f);
    g.setColour (Palette::sienna);
    g.setFont (monoFont (10.5f, 0.16f));
    g.drawText ("VELM", juce::Rectangle<float> (520.0f + logoWidth + 64.0f, midY - 10.0f, 60.0f, 20.0f),
                juce::Justification::centredLeft, false);
    caption (g, "header: logo as a mask, 30 px", 520.0f, y + 108.0f);
    return y + 176.0f;
}

float paintPalette (juce::Graphics& g, float y)
{
    y = section (g, "Palette", y);

    const std::pair<const char*, juce::Colour> colours[] = {
        { "canvas", Palette::canvas },
        { "paper", Palette::paper },
        { "paperWarm", Palette::paperWarm },
        { "cardTop", Palette::cardTop },
        { "cardBottom", Palette::cardBottom },
        { "raisedTop", Palette::raisedTop },
        { "raisedMid", Palette::raisedMid },
        { "raisedBottom", Palette::raisedBottom },
        { "ink", Palette::ink },
        { "inkStrong", Palette::inkStrong },
        { "onAccent", Palette::onAccent },
        { "accent", Palette::accent },
        { "accentLight", Palette::accentLight },
        { "accentDeep", Palette::accentDeep },
        { "sienna", Palette::sienna },
        { "siennaDeep", Palette::siennaDeep },
        { "gold", Palette::gold },
        { "danger", Palette::danger },
        { "dangerBright", Palette::dangerBright },
        { "well", Palette::well },
        { "white", Palette::white },
        { "black", Palette::black },
    };

    // Eleven swatches of 100 with ten gaps of 10 make 1200, exactly the width between the margins.
    constexpr float swatch = 100.0f;
    constexpr int perRow = 11;
    int index = 0;

    for (const auto& [name, colour] : colours)
    {
        // Fills row by row: index 13 lands in column 2 of the second row, at x = 40 + 2 * 110 =
        // 260 and 78 px below the first row.
        auto x = left + (float) (index % perRow) * (swatch + 10.0f);
        auto top = y + (float) (index / perRow) * 78.0f;
        g.setColour (colour);
        g.fillRoundedRectangle (x, top, swatch, 44.0f, 6.0f);
        g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x24));
        // Half a pixel in on each side keeps the whole 1 px stroke inside the swatch.
        g.drawRoundedRectangle (x + 0.5f, top + 0.5f, swatch - 1.0f, 43.0f, 6.0f, 1.0f);
        caption (g, name, x, top + 46.0f);
        // `false` leaves the alpha out, so six hex digits are shown.
        caption (g, colour.toDisplayString (false), x, top + 58.0f);
        ++index;
    }

    // Two rows are assumed, which the 22 colours fill exactly. A 23rd needs a third row here, or
    // the next section would be painted over it.
    return y + 2.0f * 78.0f + 6.0f;
}

float paintTypeScale (juce::Graphics& g, float y)
{
    y = section (g, "Type scale", y);

    struct Sample
    {
        juce::Font font;
        const char* name;
        const char* text;
    };

    const Sample samples[] = {
        { uiFont (24.0f, FontWeight::ExtraBold, -0.02f), "sans ExtraBold 24 -0.02", "$149 or included" },
        { uiFont (21.0f, FontWeight::ExtraBold, -0.02f), "sans ExtraBold 21 -0.02", "Velm Verb is here" },
        { uiFont (17.0f, FontWeight::ExtraBold, -0.01f), "sans ExtraBold 17 -0.01", "Everything is up to date" },
        { uiFont (14.5f, FontWeight::ExtraBold, -0.01f), "sans ExtraBold 14.5 -0.01", "Velm Tape Echo" },
        { uiFont (12.0f, FontWeight::ExtraBold, 0.12f), "sans ExtraBold 12 0.12", "SEE WHAT IS NEW" },
        { uiFont (14.0f, FontWeight::Bold, 0.0f), "sans Bold 14", "Product row title" },
        { uiFont (14.0f, FontWeight::SemiBold, 0.007f), "sans SemiBold 14 0.007", "Library  Downloads  Settings" },
        { uiFont (13.0f, FontWeight::SemiBold, 0.0f), "sans SemiBold 13", "Secondary label, footer link" },
        { uiFont (13.5f, FontWeight::Regular, 0.0f), "sans Regular 13.5",
          "A warm plate reverb with a tape-saturated tail." },
        { uiFont (12.0f, FontWeight::Regular, 0.0f), "sans Regular 12", "Installed 2.1.0 · VST3, CLAP" },
        { monoFont (10.5f, 0.16f), "mono SemiBold 10.5 0.16", "EYEBROW CAPTION" },
        { monoFont (10.0f, 0.1f), "mono SemiBold 10 0.1", "UPDATE READY · 2.2.0" },
    };

    constexpr float rowHeight = 28.0f;
    int index = 0;

    for (const auto& sample : samples)
    {
        // Six samples go down each column: index 7 is the second line of the second column. The
        // height returned below counts six lines, so a thirteenth sample would start a column at
        // 1200, off the right of the sheet.
        auto column = (float) (index / 6) * 600.0f;
        auto top = y + (float) (index % 6) * rowHeight;
        caption (g, sample.name, left + column, top + 6.0f);
        g.setFont (sample.font);
        g.setColour (Palette::inkStrong);
        // Some samples contain a middle dot, which is not ASCII, so the bytes have to be read as
        // UTF-8.
        g.drawText (juce::String::fromUTF8 (sample.text),
                    juce::Rectangle<float> (left + column + 190.0f, top, 400.0f, rowHeight),
                    juce::Justification::centredLeft, true);
        ++index;
    }

    return y + 6.0f * rowHeight + 10.0f;
}

float paintSurfaces (juce::Graphics& g, float y)
{
    y = section (g, "Surfaces", y);
    auto art = sampleArtwork (240, 240);
    auto wideArt = sampleArtwork (320, 200);

    paintCardSurface (g, { left, y, 260.0f, 170.0f }, 20.0f);
    // The band lies 1 px inside the card at the left, right and bottom, and its radius is 1
    // smaller too (19 for 20), so the two curves stay parallel.
    paintFooterBand (g, { left + 1.0f, y + 170.0f - 56.0f, 258.0f, 55.0f }, 19.0f);
    caption (g, "card surface + footer band", left, y + 176.0f);

    paintRaisedSurface (g, { left + 290.0f, y, 180.0f, 170.0f }, 0.0f);
    caption (g, "raised, hover 0", left + 290.0f, y + 176.0f);
    // The 3 px lift is in this rectangle; the hover amount alone is passed to the painter.
    paintRaisedSurface (g, { left + 490.0f, y - 3.0f, 180.0f, 170.0f }, 1.0f);
    caption (g, "raised, hover 1 (lifted 3)", left + 490.0f, y + 176.0f);

    paintArtWell (g, { left + 700.0f, y, 200.0f, 112.0f }, art, 1.0f);
    caption (g, "art well, zoom 1", left + 700.0f, y + 116.0f);
    paintArtWell (g, { left + 920.0f, y, 200.0f, 112.0f }, art, 1.07f);
    caption (g, "art well, zoom 1.07", left + 920.0f, y + 116.0f);
    // An empty image takes the place of artwork here.
    paintArtWell (g, { left + 700.0f, y + 136.0f, 96.0f, 40.0f }, {}, 1.0f);
    caption (g, "empty well", left + 804.0f, y + 150.0f);

    y += 200.0f;

    const float halos[] = { 0.0f, 0.5f, 1.0f };

    for (int i = 0; i < 3; ++i)
    {
        auto x = left + (float) i * 200.0f;
        paintHoverHalo (g, { x, y, 180.0f, 54.0f }, halos[i]);
        g.setFont (uiFont (14.0f, FontWeight::Bold, 0.0f));
        g.setColour (Palette::inkStrong);
        g.drawText ("Row in a list", juce::Rectangle<float> (x + 14.0f, y, 150.0f, 54.0f),
                    juce::Justification::centredLeft, false);
        caption (g, "hover halo " + juce::String (halos[i], 1), x, y + 58.0f);
    }

    paintMonogram (g, { left + 620.0f, y + 6.0f, 64.0f, 42.0f }, "VRB");
    caption (g, "monogram, 3 chars", left + 620.0f, y + 58.0f);
    paintMonogram (g, { left + 740.0f, y + 6.0f, 64.0f, 42.0f }, "VERB");
    caption (g, "monogram, 4 chars", left + 740.0f, y + 58.0f);
    paintCoverImage (g, { left + 860.0f, y + 6.0f, 64.0f, 42.0f }, art, 6.0f);
    caption (g, "cover image", left + 860.0f, y + 58.0f);
    // At 320 by 200 this picture is close to the box's proportions (1.6 against 1.55), whereas the
    // square one before it has to fill a box half as wide again as it is high.
    paintCoverImage (g, { left + 960.0f, y - 4.0f, 96.0f, 62.0f }, wideArt, 7.0f);
    paintAmberDisc (g, { left + 1090.0f, y + 2.0f, 50.0f, 50.0f }, "OV");
    caption (g, "amber disc", left + 1090.0f, y + 58.0f);

    return y + 86.0f;
}

// Draws a grid with one row per kind of button and one column per state. Each cell builds a fresh
// button, so no hover or disabled state leaks into the next cell.
float paintButtons (juce::Graphics& g, FrozenClock& clock, float y)
{
    y = section (g, "Buttons", y);

    enum class State
    {
        Rest,
        Hover,
        Down,
        Disabled,
        DisabledParent
    };

    const std::pair<State, const char*> states[] = {
        { State::Rest, "rest" },
        { State::Hover, "hover" },
        { State::Down, "down" },
        { State::Disabled, "disabled" },
        { State::DisabledParent, "in disabled parent" },
    };

    // The rows below fill these fields by position, so a new field belongs at the end. The
    // defaults describe a plain button; a progress of -1 means no progress is shown.
    struct Row
    {
        const char* name;
        const char* text;
        VelmButton::Style style;
        bool arrow = false;
        float progress = -1.0f;
        bool selected = false;
        int badge = 0;
    };

    const Row rows[] = {
        { "Primary", "Install", VelmButton::Style::Primary },
        { "Primary, arrow", "Send feedback", VelmButton::Style::Primary, true },
        { "Secondary", "Reinstall", VelmButton::Style::Secondary },
        { "Secondary, progress 0.4", "Downloading 40 %", VelmButton::Style::Secondary, false, 0.4f },
        { "Secondary, progress 1", "Verifying", VelmButton::Style::Secondary, false, 1.0f },
        { "Link", "See what is new", VelmButton::Style::Link },
        { "Tab", "Downloads", VelmButton::Style::Tab },
        { "Tab, badge", "Downloads", VelmButton::Style::Tab, false, -1.0f, false, 3 },
        { "Tab, selected", "Library", VelmButton::Style::Tab, false, -1.0f, true },
        { "Tab, selected + badge", "Downloads", VelmButton::Style::Tab, false, -1.0f, true, 12 },
    };

    // The 5 here and in the loop below is the number of entries in `states`; change them together.
    for (int column = 0; column < 5; ++column)
        caption (g, states[column].second, left + 200.0f + (float) column * 210.0f, y);

    y += 20.0f;

    for (const auto& row : rows)
    {
        caption (g, row.name, left, y + 11.0f);

        for (int column = 0; column < 5; ++column)
        {
            auto state = states[column].first;
            // Declared before the button, so the button is destroyed first and leaves a parent
            // that still exists.
            Holder holder;
            VelmButton button (row.text, row.style);
            button.setArrow (row.arrow);
            button.setProgress (row.progress);
            button.setSelected (row.selected);
            button.setBadge (row.badge);
            // Read after the style, arrow and badge are set, because the ideal width depends on
            // them.
            holder.setSize (button.idealWidth(), 36);
            holder.addAndMakeVisible (button);
            button.setBounds (holder.getLocalBounds());

            // The state is set before the clock is settled, since it is what gives the hover
            // animation its target. In the last case only the holder is disabled, and the button
            // picks that up from its parent.
            if (state == State::Hover)
                button.setState (juce::Button::buttonOver);
            else if (state == State::Down)
                button.setState (juce::Button::buttonDown);
            else if (state == State::Disabled)
                button.setEnabled (false);
            else if (state == State::DisabledParent)
                holder.setEnabled (false);

            clock.settle (button.hoverAnimation());
            // Paints the holder, which has nothing of its own to draw, so that the button appears
            // as its child.
            paintAt (g, holder, { left + 200.0f + (float) column * 210.0f, y });
        }

        y += 44.0f;
    }

    Holder narrowHolder;
    VelmButton narrow ("Install", VelmButton::Style::Primary);
    narrow.setArrow (true);
    // Set by hand instead of from idealWidth(), to show a width smaller than the label's padding.
    narrowHolder.setSize (28, 36);
    narrowHolder.addAndMakeVisible (narrow);
    narrow.setBounds (narrowHolder.getLocalBounds());
    caption (g, "Primary, 28 px wide", left, y + 11.0f);
    paintAt (g, narrowHolder, { left + 200.0f, y });

    return y + 52.0f;
}

// Lays out two rows of small widgets, then the caption and facts. In the rows, `x` moves right
// after each widget, so the steps must leave room for the captions as well.
float paintControls (juce::Graphics& g, FrozenClock& clock, float y)
{
    y = section (g, "Switches, links, chips, captions and facts", y);

    struct ToggleCase
    {
        const char* name;
        bool on;
        bool over;
    };

    const ToggleCase toggles[] = {
        { "off", false, false }, { "off, hover", false, true }, { "on", true, false }, { "on, hover", true, true }
    };
    auto x = left;

    for (const auto& toggleCase : toggles)
    {
        Toggle toggle;
        toggle.setSize (44, 28);
        // Changes the state without telling any listeners; the switch is then moved to its end
        // position by settle().
        toggle.setToggleState (toggleCase.on, juce::dontSendNotification);

        if (toggleCase.over)
            toggle.setState (juce::Button::buttonOver);

        clock.settle (toggle.positionAnimation());
        paintAt (g, toggle, { x, y });
        caption (g, juce::String ("toggle ") + toggleCase.name, x, y + 30.0f);
        x += 120.0f;
    }

    for (auto hovered : { false, true })
    {
        DismissButton dismiss;
        dismiss.setSize (28, 28);

        // Sets the hover target directly, as no mouse event is involved, and settle() then carries
        // the animation there.
        if (hovered)
            dismiss.hoverAnimation().setTarget (1.0f);

        clock.settle (dismiss.hoverAnimation());

        // The disc is paper; show it on a card as the banners do.
        paintCardSurface (g, { x - 6.0f, y - 6.0f, 40.0f, 40.0f }, 8.0f);
        paintAt (g, dismiss, { x, y });
        caption (g, hovered ? "dismiss, hover" : "dismiss", x, y + 36.0f);
        x += 110.0f;
    }

    for (auto hovered : { false, true })
    {
        RowChip chip;
        chip.setText ("Save 30 %");
        chip.setSize (96, 26);

        if (hovered)
            chip.hoverAnimation().setTarget (1.0f);

        clock.settle (chip.hoverAnimation());
        // One pixel lower centres the 26 px chip on the 28 px controls beside it.
        paintAt (g, chip, { x, y + 1.0f });
        caption (g, hovered ? "row chip, hover" : "row chip", x, y + 30.0f);
        x += 130.0f;
    }

    y += 60.0f;
    x = left;

    for (auto hovered : { false, true })
    {
        LinkItem link;
        link.setText ("Full changelog");
        link.setSize (280, 40);

        if (hovered)
            link.hoverAnimation().setTarget (1.0f);

        clock.settle (link.hoverAnimation());
        paintAt (g, link, { x, y });
        caption (g, hovered ? "link item, hover" : "link item", x, y + 42.0f);
        x += 300.0f;
    }

    for (auto hovered : { false, true })
    {
        FootLink foot;
        foot.setText ("Show the download folder");
        foot.setSize (200, 24);

        if (hovered)
            foot.hoverAnimation().setTarget (1.0f);

        clock.settle (foot.hoverAnimation());
        // 8 px lower centres the 24 px link on the 40 px link items in this row.
        paintAt (g, foot, { x, y + 8.0f });
        caption (g, hovered ? "foot link, hover" : "foot link", x, y + 42.0f);
        x += 220.0f;
    }

    y += 76.0f;

    Label label ("Downloads and installs");
    label.setSize (300, 18);
    paintAt (g, label, { left, y });
    caption (g, "label (section caption)", left, y + 22.0f);

    FactItem shortFact ("Installs run without asking for an administrator password.");
    // The height depends on where the text wraps, so it must be asked for with the same width that
    // is then set.
    shortFact.setSize (340, shortFact.preferredHeight (340));
    paintAt (g, shortFact, { left + 360.0f, y });

    FactItem longFact (
        "Beta builds are signed like releases, but they may change the way your sessions sound, so keep a "
        "copy of anything you mix with them and tell us what you hear when something seems off.");
    longFact.setSize (340, longFact.preferredHeight (340));
    paintAt (g, longFact, { left + 740.0f, y });
    // Placed below the longer fact and used for both. The returned height also comes from that
    // one, so its text has to remain the taller of the two.
    caption (g,
             "fact items (preferred heights " + juce::String (shortFact.getHeight()) + " and " +
                 juce::String (longFact.getHeight()) + ")",
             left + 360.0f, y + (float) longFact.getHeight() + 6.0f);

    return y + (float) longFact.getHeight() + 30.0f;
}

// Calls the look-and-feel's drawing methods directly with made-up geometry, so no scroll bar or
// call-out box has to be put on screen.
float paintFrameworkParts (juce::Graphics& g, VelmLookAndFeel& lookAndFeel, float y)
{
    y = section (g, "Text helpers and recoloured framework parts", y);

    juce::Rectangle<float> box (left, y, 240.0f, 3.0f * 20.0f);
    g.setColour (Palette::sienna.withAlpha ((juce::uint8) 0x33));
    // The outline stands 4 px outside the text box, which makes it visible whether the three lines
    // stay within it.
    g.drawRect (box.expanded (4.0f), 1.0f);
    drawWrapped (g,
                 "Wrapped to three lines of twenty pixels. Words are never broken, and whatever does not fit "
                 "ends the last line with an ellipsis that stays inside the box, however long the text goes on.",
                 box, uiFont (13.5f, FontWeight::Regular, 0.0f), inkAlpha (0.78f), 3, 20.0f);
    caption (g, "drawWrapped, 3 lines", left, y + 70.0f);

    // Serves only as an argument to the drawing method; position and thumb come from the numbers
    // passed with it.
    juce::ScrollBar bar (true);
    const std::pair<const char*, std::pair<bool, bool>> thumbs[] = { { "rest", { false, false } },
                                                                     { "over", { true, false } },
                                                                     { "down", { false, true } } };
    auto x = left + 300.0f;

    for (const auto& [name, flags] : thumbs)
    {
        g.setColour (Palette::paper);
        g.fillRect (x, y, 10.0f, 80.0f);
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::translation (x, y));
        // An 80 px vertical track with a 40 px thumb from 12 to 52. The two flags are mouse over
        // and mouse down.
        lookAndFeel.drawScrollbar (g, bar, 0, 0, 10, 80, true, 12, 40, flags.first, flags.second);
        // The saved state lasts until the end of the loop body, so the shift is undone by hand to
        // place the caption in sheet coordinates.
        g.addTransform (juce::AffineTransform::translation (-x, -y));
        caption (g, juce::String ("scroll bar, ") + name, x, y + 84.0f);
        x += 110.0f;
    }

    // The box holds on to both its parent and its content without owning them, so the two are
    // declared first and destroyed last. Giving it a parent also keeps it from opening a desktop
    // window, which would need a display.
    Holder parent;
    parent.setSize (400, 300);
    Holder content;
    content.setSize (200, 60);
    juce::CallOutBox box2 (content, { 100, 0, 40, 20 }, &parent);
    juce::Path bubble;
    // The body runs from y = 12 to 72 and the arrow's tip is at (40, 0), so the bubble points
    // upwards.
    bubble.addBubble ({ 0.0f, 12.0f, 220.0f, 60.0f }, { 0.0f, 0.0f, 220.0f, 76.0f }, { 40.0f, 0.0f }, 8.0f, 12.0f);
    // The drawing method takes a cache image by reference; this one is dropped afterwards.
    juce::Image unused;
    {
        juce::Graphics::ScopedSaveState saved (g);
        g.addTransform (juce::AffineTransform::translation (x + 20.0f, y));
        lookAndFeel.drawCallOutBoxBackground (box2, g, bubble, unused);
        g.setColour (Palette::ink);
        // Names no typeface on purpose: such a font gets its typeface from the default
        // look-and-feel, so this text shows whether the one set in renderSheet() takes effect.
        g.setFont (juce::Font (14.0f, juce::Font::bold));
        g.drawText ("Default font, bold", juce::Rectangle<float> (14.0f, 12.0f, 200.0f, 30.0f),
                    juce::Justification::centredLeft);
        g.setFont (juce::Font (13.0f));
        g.drawText ("resolves to Archivo", juce::Rectangle<float> (14.0f, 38.0f, 200.0f, 30.0f),
                    juce::Justification::centredLeft);
    }
    caption (g, "call-out box background", x + 20.0f, y + 84.0f);

    return y + 110.0f;
}

/** The cards without artwork: each shows the placeholder a picture that has not arrived leaves.
    velm-library-shots draws them with the demo store's pictures.
*/
float paintCards (juce::Graphics& g, FrozenClock& clock, float y)
{
    y = section (g, "Cards and product rows (pictures not loaded)", y);

    ImageCache::Options options;
    // A folder of its own under the temporary directory, apart from any other image cache.
    options.folder = juce::File::getSpecialLocation (juce::File::tempDirectory).getChildFile ("velm-gallery-images");
    ImageCache images (options);

    MegaCard panel (true);
    panel.setSize (560, 200);
    paintAt (g, panel, { left, y });
    caption (g, "mega card with footer band", left, y + 204.0f);

    StatusStrip strip;
    strip.setTitle ("Welcome back, Ada");
    strip.setSubtitle ("2 updates ready");
    strip.leftButton().setButtonText ("Check for updates");
    strip.setSize (560, 58);
    paintAt (g, strip, { left + 600.0f, y });
    caption (g, "status strip", left + 600.0f, y + 62.0f);

    // The two banners stack below the strip while the mega card stands to the left. Two steps of
    // 66 end at y + 216, inside the 230 added afterwards.
    auto bannerY = y + 84.0f;

    for (auto* tone : { "neutral", "accent" })
    {
        MarketingBanner banner;
        banner.setSize (560, 46);
        banner.setContent ({ "Winter sale: 30 % off Velm Comp until Sunday.", "Open", tone, true });
        paintAt (g, banner, { left + 600.0f, bannerY });
        caption (g, juce::String ("marketing banner, ") + tone, left + 600.0f, bannerY + 48.0f);
        bannerY += 66.0f;
    }

    y += 230.0f;

    for (auto hovered : { false, true })
    {
        FeatureCard hero (images);
        hero.setContent ({ "Welcome", "Everything you own, in one place", "Install, update and repair your plugins.",
                           "$129", "save $48", "Learn more", "Terms apply", {}, "OV", false });
        // Asked for after the content is set, since the text decides the height.
        hero.setSize (300, hero.preferredHeight (300));

        if (hovered)
            hero.hoverAnimation().setTarget (1.0f);

        clock.settle (hero.hoverAnimation());

        paintAt (g, hero, { left + (hovered ? 320.0f : 0.0f), y });
        caption (g, hovered ? "feature card, hover" : "feature card, monogram", left + (hovered ? 320.0f : 0.0f),
                 y + (float) hero.getHeight() + 4.0f);
    }

    // The promo column counts its own height, so `y` still marks the top of the row for the art
    // card.
    auto promoY = y;

    for (auto hovered : { false, true })
    {
        PromoCard promo (images);
        promo.setContent ({ "text", "Changelog", "What is new in Orvo Velm 0.2.5", {}, {}, {}, {}, false });
        promo.setSize (260, promo.preferredHeight (260));

        if (hovered)
            promo.hoverAnimation().setTarget (1.0f);

        clock.settle (promo.hoverAnimation());

        paintAt (g, promo, { left + 660.0f, promoY });
        caption (g, hovered ? "promo card, hover" : "promo card, text", left + 660.0f,
                 promoY + (float) promo.getHeight() + 2.0f);
        promoY += (float) promo.getHeight() + 24.0f;
    }

    PromoCard picture (images);
    // This card has a picture address, but it is painted straight away; nothing here waits for a
    // download or runs the message loop.
    picture.setContent ({ "photo", "Pre-order", "Velm Mod arrives soon", "Granular delay with a modulation matrix.",
                          "Pre-order", "https://" + site::siteHost() + "/mod.jpg", {}, false });
    picture.setSize (260, picture.preferredHeight (260));
    paintAt (g, picture, { left + 660.0f, promoY });
    caption (g, "promo card, picture", left + 660.0f, promoY + (float) picture.getHeight() + 2.0f);

    ArtCard art (images);
    art.setSize (200, 230);
    paintAt (g, art, { left + 960.0f, y });
    caption (g, "art card, picture not loaded", left + 960.0f, y + 234.0f);

    // A fixed step, although the card heights above follow from their text. Longer texts or
    // another promo card may need a larger one, or the product rows would be drawn over them.
    y += 330.0f;
    const ProductRow::Content rows[] = {
        { {}, "VV", "Velm Verb", "1.4.1 to 1.4.2", "Update ready", false, true },
        { {}, "VC", "Velm Comp", "$79", {}, false, false },
        { {}, "VK", "Velm Keys", "Version 1.2.0", "Vantry", false, false },
        { {}, "LAB", "velm-lab-0.9.0", "Downloading", "42%", true, false },
    };
    auto x = left;

    for (auto& content : rows)
    {
        ProductRow row (images);
        row.button().setButtonText ("Update");
        // One row gets a chip text and the others an empty one, to show the row both ways. The
        // match is by title, so renaming that product in the table takes its chip away.
        row.chip().setText (content.title == "Velm Comp" ? "Save 20 %" : "");
        row.setSize (280, 58);
        row.setContent (content);
        paintAt (g, row, { x, y });
        x += 290.0f;
    }

    caption (g, "product rows", left, y + 62.0f);
    return y + 90.0f;
}

/** Paints every section from the top and returns the height they took. */
float paintSheet (juce::Graphics& g, VelmLookAndFeel& lookAndFeel)
{
    // Created anew for each pass, so both start from time zero and lay out alike. It goes in
    // before the first widget is made and is removed after the last one is gone.
    FrozenClock clock;
    g.fillAll (Palette::canvas);

    auto y = 24.0f;
    y = paintBrand (g, y);
    y = paintPalette (g, y);
    y = paintTypeScale (g, y);
    y = paintSurfaces (g, y);
    y = paintButtons (g, clock, y);
    y = paintControls (g, clock, y);
    y = paintCards (g, clock, y);
    y = paintFrameworkParts (g, lookAndFeel, y);
    return y + 24.0f;
}

// Paints the sheet twice, first to learn its height and then for real. Both passes must take the
// same path, or the image would be too short or too long.
juce::Image renderSheet()
{
    VelmLookAndFeel lookAndFeel;
    // Has to be set before the first pass, because text measured with other fonts could wrap
    // differently and change the height.
    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    // A first pass into a scrap image measures the sheet.
    juce::Image scrap (juce::Image::ARGB, 1, 1, true);
    // Almost everything falls outside this single pixel, but the layout is still computed in full,
    // and only the returned height matters.
    juce::Graphics measuring (scrap);
    auto height = paintSheet (measuring, lookAndFeel);

    // The height is rounded up to a whole unit before scaling: 2000.3 becomes 2001 and then 4002
    // pixels.
    juce::Image sheet (juce::Image::ARGB, juce::roundToInt (sheetWidth * sheetScale),
                       juce::roundToInt (std::ceil (height) * sheetScale), true);
    {
        // The block ends the drawing context before the sheet is returned.
        juce::Graphics g (sheet);
        g.addTransform (juce::AffineTransform::scale (sheetScale));
        paintSheet (g, lookAndFeel);
    }

    // `lookAndFeel` is a local, so the default must stop pointing at it before this function ends.
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    return sheet;
}
} // namespace
} // namespace velm::ui

// Returns 2 for a wrong number of arguments, 1 when the file can't be written and 0 on success.
int main (int argc, char** argv)
{
    if (argc != 2)
    {
        std::cerr << "usage: velm-gallery OUTPUT.png\n";
        return 2;
    }

    // Must exist before any component, font or image is used, and, being declared first, is shut
    // down after `sheet` is released.
    juce::ScopedJuceInitialiser_GUI framework;
    // A relative path is taken from the working directory; an absolute one is used as it is.
    auto output = juce::File::getCurrentWorkingDirectory().getChildFile (juce::String::fromUTF8 (argv[1]));
    auto sheet = velm::ui::renderSheet();
    // FileOutputStream appends to an existing file, so an old picture has to go first or the new
    // one would land behind it. Rendering is already done by then.
    output.deleteFile();
    juce::FileOutputStream stream (output);

    // The stream is checked first, so nothing is encoded into a file that did not open.
    if (! stream.openedOk() || ! juce::PNGImageFormat().writeImageToStream (sheet, stream))
    {
        std::cerr << "could not write " << output.getFullPathName() << "\n";
        return 1;
    }

    return 0;
}
