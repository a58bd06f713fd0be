/*
 * Maps a page name to its enum value through a chain of case-sensitive comparisons, so "Beta"
 * yields the library.
 */
#include "ui/main/Page.h"

namespace velm::ui
{
Page pageForName (const juce::String& name)
{
    if (name == "downloads")
        return Page::Downloads;

    if (name == "settings")
        return Page::Settings;

    if (name == "beta")
        return Page::Beta;

    if (name == "admin")
        return Page::Admin;

    return Page::Library;
}
} // namespace velm::ui
