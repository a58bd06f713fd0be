#pragma once

#include "platform/Process.h"

#include <juce_core/juce_core.h>

#include <memory>

namespace velm::platform
{
/** The name by which the desktop knows the installed program: its desktop entry
    ("orvo-velm.desktop") and its icon in the hicolor theme.
*/
inline constexpr const char* desktopEntryName = "orvo-velm";

/** One notice for the desktop's notification service. */
struct DesktopNotification
{
    juce::String applicationName;
    juce::String title;
    juce::String text;
};

/** Puts a notice on the desktop through the session bus's notification service
    (org.freedesktop.Notifications.Notify), naming the program and showing its installed
    icon. Returns at once: the call runs in a `gdbus` process of its own, started from an
    argument vector, which gives up after `timeoutSeconds`. Every text reaches the service
    unchanged, whatever quotes, backslashes, newlines or `$(...)` it holds.

    Null, and nothing sent, when no session bus can be found or `gdbus` could not be
    started. The caller may drop the process; it is reaped when it ends.
*/
std::unique_ptr<SpawnedProcess> sendDesktopNotification (const DesktopNotification& notification,
                                                         int timeoutSeconds = 5);
} // namespace velm::platform
