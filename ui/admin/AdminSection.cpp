/*
 * Stacks a card from top to bottom: caption, optional status line, the subclass's content and a
 * bottom margin. preferredHeight adds these up for a given width, while contentArea subtracts them
 * from the actual size, so the two sums must stay the same. A new status runs through
 * contentChanged, which places the children again and lets the owner ask for the new height.
 */
#include "ui/admin/AdminSection.h"

#include "ui/admin/AdminLook.h"
#include "ui/look/Palette.h"
#include "ui/look/Surfaces.h"
#include "ui/look/TextLayout.h"

namespace velm::ui
{
namespace
{
constexpr int captionTop = 20;
constexpr int captionHeight = 16;
constexpr int statusTop = captionTop + captionHeight + 6;
constexpr int statusLines = 3;
constexpr int gapBelowStatus = 12;
} // namespace

AdminSection::AdminSection (AdminActions& actionsToUse, const juce::String& captionText)
    : actions (actionsToUse), caption (captionText)
{
}

AdminSection::~AdminSection() = default;

int AdminSection::statusHeight (int innerWidth) const
{
    if (status.isEmpty())
        return 0;

    // Wraps with the same font, width and line limit as paint(), so the space reserved matches the
    // text drawn.
    auto lines = wrapLines (status, (float) innerWidth, adminLook::bodyFont(), statusLines).size();
    return lines * (int) adminLook::bodyLineHeight;
}

int AdminSection::preferredHeight (int width) const
{
    auto inner = juce::jmax (width - 2 * padding, 0);
    auto statusLineHeight = statusHeight (inner);
    // Without a status the card needs 42 + 4 + 22 = 68 pixels besides its content; a one-line
    // status makes that 42 + 17 + 12 + 22 = 93.
    return statusTop + statusLineHeight + (statusLineHeight > 0 ? gapBelowStatus : 4) + contentHeight (inner) + padding;
}

juce::Rectangle<int> AdminSection::contentArea() const
{
    auto inner = juce::jmax (getWidth() - 2 * padding, 0);
    auto statusLineHeight = statusHeight (inner);
    auto top = statusTop + statusLineHeight + (statusLineHeight > 0 ? gapBelowStatus : 4);
    // The height is held at zero while the card is still smaller than its fixed parts, for
    // instance before its first layout.
    return { padding, top, inner, juce::jmax (getHeight() - top - padding, 0) };
}

void AdminSection::setStatus (const juce::String& text, bool isFailure)
{
    status = text;
    failure = isFailure;
    contentChanged();
}

void AdminSection::contentChanged()
{
    // Called directly because JUCE calls it only when the size changes, and a new status can move
    // the content without that.
    resized();
    repaint();

    if (onHeightChanged)
        onHeightChanged();
}

void AdminSection::resized()
{
    layoutContent (contentArea());
}

void AdminSection::paint (juce::Graphics& g)
{
    paintCardSurface (g, getLocalBounds().toFloat(), adminLook::cardRadius);

    auto inner = (float) juce::jmax (getWidth() - 2 * padding, 0);
    paintEyebrow (g, caption, { (float) padding, (float) captionTop, inner, (float) captionHeight }, Palette::sienna);

    if (status.isNotEmpty())
        drawWrapped (g, status, { (float) padding, (float) statusTop, inner, (float) statusHeight ((int) inner) },
                     adminLook::bodyFont(), failure ? Palette::danger : inkAlpha (0.8f), statusLines,
                     adminLook::bodyLineHeight);

    paintContent (g, contentArea());
}
} // namespace velm::ui
