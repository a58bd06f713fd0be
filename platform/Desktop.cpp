/*
 * Passes the target to `xdg-open` as a separate, detached process.
 */
#include "platform/Desktop.h"

#include "platform/Process.h"

namespace velm::platform
{
bool openWithDesktop (const juce::String& target)
{
    return startDetached ("xdg-open", { target });
}
} // namespace velm::platform
