/*
 * Turns a library answer into records and looks them up by slug. Absent members take their
 * defaults, so an item without "can_download" does not allow a download.
 */
#include "model/Library.h"

#include "model/ReadingRules.h"

namespace velm
{
const LibraryItem* Library::find (const juce::String& slug) const
{
    for (auto& item : items)
        if (item.slug == slug)
            return &item;

    return nullptr;
}

Library parseLibrary (const juce::var& value)
{
    Library library;

    for (auto& element : readArray (value, "items"))
        library.items.push_back ({ readString (element, "slug"), readString (element, "state"),
                                   readBool (element, "can_download", false) });

    return library;
}
} // namespace velm
