#pragma once

#include "ui/widgets/VelmButton.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm::ui::test
{
/** The first component of type T below `parent`, depth first; nullptr when there is none. */
template <typename T>
T* findChild (juce::Component& parent)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* found = dynamic_cast<T*> (child))
            return found;

        if (auto* deeper = findChild<T> (*child))
            return deeper;
    }

    return nullptr;
}

/** The button below `parent` that shows `text`; nullptr when there is none. */
inline VelmButton* findButton (juce::Component& parent, const juce::String& text)
{
    for (auto* child : parent.getChildren())
    {
        if (auto* button = dynamic_cast<VelmButton*> (child); button != nullptr && button->getButtonText() == text)
            return button;

        if (auto* deeper = findButton (*child, text))
            return deeper;
    }

    return nullptr;
}

/** A mouse event for `target` at `position`, pressed at `downPosition`, as the main mouse
    source would deliver it.
*/
inline juce::MouseEvent mouseEventAt (juce::Component& target, juce::Point<float> position,
                                      juce::Point<float> downPosition, bool dragged = false)
{
    auto now = juce::Time::getCurrentTime();
    return { juce::Desktop::getInstance().getMainMouseSource(),
             position,
             juce::ModifierKeys(),
             juce::MouseInputSource::defaultPressure,
             juce::MouseInputSource::defaultOrientation,
             juce::MouseInputSource::defaultRotation,
             juce::MouseInputSource::defaultTiltX,
             juce::MouseInputSource::defaultTiltY,
             &target,
             &target,
             now,
             downPosition,
             now,
             1,
             dragged };
}

/** A mouse event for `target` at `position`, pressed there too. */
inline juce::MouseEvent mouseEventAt (juce::Component& target, juce::Point<float> position)
{
    return mouseEventAt (target, position, position);
}

/** The component painted at scale 1 over `background`. */
inline juce::Image paintedOver (juce::Component& component, juce::Colour background)
{
    juce::Image image (juce::Image::ARGB, component.getWidth(), component.getHeight(), true);
    juce::Graphics g (image);
    g.fillAll (background);
    component.paintEntireComponent (g, false);
    return image;
}
} // namespace velm::ui::test
