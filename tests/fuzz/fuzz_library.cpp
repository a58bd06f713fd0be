/*
 * Parses arbitrary bytes as a library and checks that looking up each item's slug agrees with the
 * item list.
 */
#include "FuzzInput.h"

#include "model/Library.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace velm;

    auto library = parseLibrary (fuzz::jsonFromBytes (data, size));

    for (auto& item : library.items)
    {
        // Slugs may repeat: `found <= &item` demands that find() returns the first item with that
        // slug, or this one, but not a later one.
        auto* found = library.find (item.slug);
        fuzz::require (found != nullptr && found->slug == item.slug && found <= &item);
    }

    return 0;
}
