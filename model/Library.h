#pragma once

#include "model/Marketing.h"

#include <juce_core/juce_core.h>

#include <vector>

namespace velm
{
/** The signed-in account's relation to one product. */
struct LibraryItem
{
    juce::String slug;
    /** "owned", "subscribed", "preorder", "free_public", "free_account", "available", "beta",
        or other text.
    */
    juce::String state;
    /** The site's statement that the account may download the installer. */
    bool canDownload = false;
};

/** What the signed-in account has, product by product. */
struct Library
{
    /** One per element of the answer's "items", in order, also those without a slug. */
    std::vector<LibraryItem> items;
    /** The account's own marketing document. */
    Marketing marketing;

    /** The first item whose slug equals `slug` exactly, or nullptr. Valid until the record
        is changed.
    */
    const LibraryItem* find (const juce::String& slug) const;
};

/** Reads a library answer; never fails. Anything that is not a JSON object reads as an
    empty library.
*/
Library parseLibrary (const juce::var& value);
} // namespace velm
