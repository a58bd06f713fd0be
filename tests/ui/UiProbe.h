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
