/*
 * Lists the named controls on screen as objects with area, kind, name, state and rectangle, in the
 * root component's coordinates. The walk goes down the component tree, narrowing a clip rectangle
 * on the way, so what is reported is the part within its ancestors' bounds. Call-outs and alert
 * windows have entry points of their own: the first are reported as a single item, the second are
 * walked in their own coordinates and then shifted.
 */
#include "ui/main/ComponentMap.h"

#include "ui/cards/ProductRow.h"
#include "ui/cards/ProductTile.h"
#include "ui/widgets/Clickable.h"
#include "ui/widgets/Toggle.h"
#include "ui/widgets/VelmButton.h"

namespace velm::ui
{
namespace
{
struct Item
{
    juce::String kind, name;
};

// The first match wins, so special types stand before general ones: a toggle is also a
// juce::Button and would be reported as a plain button further down. An empty kind means the
// component is just a container.
Item describe (juce::Component& component)
{
    if (auto* tile = dynamic_cast<ProductTile*> (&component))
        return { "tile", tile->getSlug() };

    if (auto* row = dynamic_cast<ProductRow*> (&component))
        return { "row", row->getContent().title };

    if (auto* button = dynamic_cast<VelmButton*> (&component); button != nullptr && button->getStyle() == VelmButton::Style::Tab)
        return { "tab", button->getButtonText() };

    if (dynamic_cast<Toggle*> (&component) != nullptr)
        return { "toggle", component.getTitle() };

    // A button that shows no text, such as one with an icon, falls back on its title.
    if (auto* button = dynamic_cast<juce::Button*> (&component))
        return { "button", button->getButtonText().isNotEmpty() ? button->getButtonText() : button->getTitle() };

    if (dynamic_cast<Clickable*> (&component) != nullptr && component.getTitle().isNotEmpty())
        return { "control", component.getTitle() };

    return {};
}

void collectBelow (juce::Component& root, juce::Component& component, const juce::String& areaName,
                   juce::Rectangle<int> clip, const juce::String& owner, juce::Array<juce::var>& items)
{
    auto bounds = root.getLocalArea (&component, component.getLocalBounds());
    // The clip is passed by value, so siblings do not affect one another. With a visible area 300
    // high, a component at y = 280 and 60 high is reported with a height of 20.
    clip = clip.getIntersection (bounds);

    // Children are drawn within their parent, so nothing below an empty clip needs a visit.
    if (clip.isEmpty())
        return;

    auto item = describe (component);
    auto inside = owner;

    // An unnamed component gets no entry, but its children are still visited.
    if (item.kind.isNotEmpty() && item.name.isNotEmpty())
    {
        auto* entry = new juce::DynamicObject();
        entry->setProperty ("area", areaName);
        entry->setProperty ("kind", item.kind);
        entry->setProperty ("name", item.name);

        if (owner.isNotEmpty())
            entry->setProperty ("in", owner);

        if (auto* button = dynamic_cast<VelmButton*> (&component); button != nullptr && item.kind == "tab")
            entry->setProperty ("selected", button->isSelected());

        // The reference cast throws if a Toggle is ever not a juce::Button.
        if (item.kind == "toggle")
            entry->setProperty ("on", dynamic_cast<juce::Button&> (component).getToggleState());

        entry->setProperty ("enabled", component.isEnabled());
        entry->setProperty ("x", clip.getX());
        entry->setProperty ("y", clip.getY());
        entry->setProperty ("width", clip.getWidth());
        entry->setProperty ("height", clip.getHeight());
        // The var takes shared ownership of the reference-counted object, so nothing has to delete
        // it.
        items.add (juce::var (entry));

        // Changed after the entry is written: a tile or row becomes the owner of what it contains,
        // not of itself.
        if (item.kind == "tile" || item.kind == "row")
            inside = item.name;
    }

    for (auto* child : component.getChildren())
        if (child->isVisible())
            collectBelow (root, *child, areaName, clip, inside, items);
}
} // namespace

void ComponentMap::collect (juce::Component& root, juce::Component& area, const juce::String& areaName,
                            juce::Rectangle<int> visibleArea, juce::Array<juce::var>& items)
{
    collectBelow (root, area, areaName, visibleArea.getIntersection (root.getLocalBounds()), {}, items);
}

void ComponentMap::collectPopups (juce::Component& root, juce::Array<juce::var>& items)
{
    for (auto* child : root.getChildren())
    {
        // Looks at direct children alone, whose positions are already in the root's coordinates.
        if (dynamic_cast<juce::CallOutBox*> (child) == nullptr || ! child->isVisible())
            continue;

        auto* entry = new juce::DynamicObject();
        entry->setProperty ("area", "inbox");
        entry->setProperty ("kind", "popup");
        entry->setProperty ("name", "Messages");
        entry->setProperty ("enabled", child->isEnabled());
        entry->setProperty ("x", child->getX());
        entry->setProperty ("y", child->getY());
        entry->setProperty ("width", child->getWidth());
        entry->setProperty ("height", child->getHeight());
        items.add (juce::var (entry));
    }
}

void ComponentMap::collectDialogs (juce::Component& root, juce::Array<juce::var>& items)
{
    // Alert windows sit on the desktop and not below the root, so walking the root's children
    // would miss them.
    auto& desktop = juce::Desktop::getInstance();

    for (int i = 0; i < desktop.getNumComponents(); ++i)
    {
        auto* dialog = dynamic_cast<juce::AlertWindow*> (desktop.getComponent (i));

        if (dialog == nullptr || ! dialog->isShowing())
            continue;

        juce::Array<juce::var> found;
        // A separate array, so that the shift below touches this dialog's entries and no earlier
        // ones.
        collectBelow (*dialog, *dialog, "dialog", dialog->getLocalBounds(), dialog->getName(), found);
        // With the dialog at (500, 300) on screen and the root at (100, 50), the offset is (400,
        // 250): a button at (20, 120) is reported at (420, 370). Results may lie outside the root.
        auto offset = dialog->getScreenPosition() - root.getScreenPosition();

        for (auto& item : found)
        {
            auto* entry = item.getDynamicObject();
            entry->setProperty ("x", (int) entry->getProperty ("x") + offset.x);
            entry->setProperty ("y", (int) entry->getProperty ("y") + offset.y);
            items.add (item);
        }
    }
}
} // namespace velm::ui
