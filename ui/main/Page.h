#pragma once

#include <juce_core/juce_core.h>

namespace velm::ui
{
/** The pages of the window, in the order of their tabs. */
enum class Page
{
    Library = 0,
    Downloads = 1,
    Settings = 2,
    Beta = 3,
    Admin = 4
};

/** The page of a "--page=" name: "downloads", "settings", "beta", "admin", compared exactly;
    anything else is the library.
*/
Page pageForName (const juce::String& name);
} // namespace velm::ui
