#pragma once

#include "ui/widgets/Smoothed.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm::ui
{
/** The client's button, a pill in one of four styles: an amber primary action, an outlined
    secondary action that can show progress, an upper-case link with an arrow, and a header
    tab with an optional count badge. Disabled (or inside a disabled parent) it draws at
    0.45 opacity and does not react to hovering.
*/
class VelmButton final : public juce::Button
{
public:
    enum class Style
    {
        Primary = 0,
        Secondary = 1,
        Link = 2,
        Tab = 3
    };

    VelmButton (const juce::String& text, Style style);

    void setStyle (Style newStyle);
    Style getStyle() const noexcept { return style; }

    /** For tabs: this tab is the current page. */
    void setSelected (bool shouldBeSelected);
    bool isSelected() const noexcept { return selected; }

    /** For primary buttons: draw a trailing arrow. */
    void setArrow (bool shouldShowArrow);
    bool hasArrow() const noexcept { return arrow; }

    /** For secondary buttons: fill fraction 0..1 of a progress bar; negative shows none. */
    void setProgress (float newProgress);
    float getProgress() const noexcept { return progress; }

    /** For tabs: the count in the badge; 0 hides it. */
    void setBadge (int newBadge);
    int getBadge() const noexcept { return badge; }

    /** The width a layout should give the button for its text and style. */
    int idealWidth() const;

    /** The hover amount 0..1 the button paints with. */
    Smoothed& hoverAnimation() noexcept { return hover; }

protected:
    void paintButton (juce::Graphics& g, bool isHighlighted, bool isDown) override;
    void buttonStateChanged() override;

private:
    void paintPrimary (juce::Graphics& g, float h);
    void paintSecondary (juce::Graphics& g, float h);
    void paintLink (juce::Graphics& g, float h);
    void paintTab (juce::Graphics& g, float h);

    Style style;
    bool selected = false;
    bool arrow = false;
    float progress = -1.0f;
    int badge = 0;
    Smoothed hover { *this, 0.2f };

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmButton)
};
} // namespace velm::ui
