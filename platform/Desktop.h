#pragma once

#include <juce_core/juce_core.h>

namespace velm::platform
{
/** Hands a link or a folder to the desktop's default application with `xdg-open`, as one
    argument of its own: no shell reads it. Returns once `xdg-open` has started; false when
    it could not be started.
*/
bool openWithDesktop (const juce::String& target);
} // namespace velm::platform
