#include "ui/widgets/Clickable.h"

namespace velm::ui
{
Clickable::Clickable (float hoverSeconds) : hover (*this, hoverSeconds)
{
    setMouseCursor (juce::MouseCursor::PointingHandCursor);
    setWantsKeyboardFocus (false);
}

void Clickable::mouseEnter (const juce::MouseEvent&)
{
    hover.setTarget (1.0f);
}

void Clickable::mouseExit (const juce::MouseEvent&)
{
    hover.setTarget (0.0f);
}

void Clickable::mouseUp (const juce::MouseEvent& event)
{
    if (event.mouseWasDraggedSinceMouseDown())
        return;

    // hitTest counts the children's areas too; a release outside the bounds is no click.
    auto position = event.getEventRelativeTo (this).position.roundToInt();

    if (! getLocalBounds().contains (position) || ! hitTest (position.x, position.y))
        return;

    if (onClick)
        onClick();
}
} // namespace velm::ui
