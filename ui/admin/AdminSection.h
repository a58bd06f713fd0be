#pragma once

#include "ui/admin/AdminActions.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm::ui
{
/** One card of the unlocked console: a surface with a caption, a status line that says
    what the last request came to, and the section's own content below them.
*/
class AdminSection : public juce::Component
{
public:
    ~AdminSection() override;

    /** The section's height changed; set by the console. */
    std::function<void()> onHeightChanged;

    /** The height the card needs at this width. */
    int preferredHeight (int width) const;

    /** The console was unlocked: fetch what the section shows. */
    virtual void load() {}

    /** The console was locked: forget everything the site sent. */
    virtual void clear() = 0;

    const juce::String& statusText() const noexcept { return status; }
    bool statusIsFailure() const noexcept { return failure; }

    void paint (juce::Graphics& g) override;
    void resized() override;

    static constexpr int padding = 22;

protected:
    AdminSection (AdminActions& actions, const juce::String& caption);

    /** The height the content needs below the status line at this inner width. */
    virtual int contentHeight (int innerWidth) const = 0;

    /** Places the children in `content`, the area below the status line. */
    virtual void layoutContent (juce::Rectangle<int> content) = 0;

    /** Paints the texts of the content; `content` as for layoutContent. */
    virtual void paintContent (juce::Graphics& g, juce::Rectangle<int> content) = 0;

    void setStatus (const juce::String& text, bool isFailure = false);

    /** Lays out again and tells the console that the height may have changed. */
    void contentChanged();

    /** The area below the status line for the current size. */
    juce::Rectangle<int> contentArea() const;

    AdminActions& actions;

private:
    int statusHeight (int innerWidth) const;

    const juce::String caption;
    juce::String status;
    bool failure = false;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AdminSection)
};
} // namespace velm::ui
