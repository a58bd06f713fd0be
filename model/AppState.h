#pragma once

#include <juce_events/juce_events.h>

#include <functional>

namespace velm
{
/** The one central state of the program: owns the settings, the session, the download
    queue, the image cache and every published record, and broadcasts their changes.
    Lives on the message thread.
*/
class AppState final : public juce::ChangeBroadcaster
{
public:
    AppState();
    ~AppState() override;

    /** Jobs that keep the program from quitting without asking: waiting, downloading,
        checking, awaiting confirmation or installing.
    */
    int activeJobCount() const;

    /** Shows an in-window notice (title, text); set by the main component. */
    std::function<void (const juce::String&, const juce::String&)> onNotice;

    /** Asks for a desktop notification (title, text); set by the application. */
    std::function<void (const juce::String&, const juce::String&)> onDesktopNotification;

private:
    JUCE_DECLARE_WEAK_REFERENCEABLE (AppState)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppState)
};
} // namespace velm
