#pragma once

#include "state/AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <memory>
#include <set>
#include <vector>

namespace velm::ui
{
/** The inbox as it opens from the header's bell: every message of the current document with
    its date and link, a dot on the ones that were unread when it opened. Clicking a message
    with an action carries the action out and closes the enclosing call-out box.

    It keeps its own copy of the messages, so that its rectangles always match what it
    paints, and only a weak reference to the state, since the call-out box lives on the
    desktop and may outlast the window.
*/
class InboxPanel final : public juce::Component
{
public:
    static constexpr int panelWidth = 360;

    /** The messages of the state's current document; `unreadIds` get the unread dot. */
    InboxPanel (AppState& state, std::set<juce::String> unreadIds);
    ~InboxPanel() override;

    /** Opens the current inbox: the panel with the messages that are unread now, after which
        every message is marked read. Nothing when the inbox is empty.
    */
    static std::unique_ptr<InboxPanel> openFor (AppState& state);

    /** The message under the pointer; -1 for none. */
    int hoveredMessage() const noexcept { return hovered; }

    void paint (juce::Graphics& g) override;
    void mouseMove (const juce::MouseEvent& event) override;
    void mouseExit (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;

private:
    int messageAt (juce::Point<float> position) const;
    bool hasAction (int index) const;

    juce::WeakReference<AppState> state;
    std::vector<Marketing::Message> messages;
    std::set<juce::String> unread;
    std::vector<juce::Rectangle<float>> items;
    int hovered = -1;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (InboxPanel)
};
} // namespace velm::ui
