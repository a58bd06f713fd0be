#pragma once

#include <juce_core/juce_core.h>

namespace velm::platform
{
/** Replaces the target's content in one step: the bytes go to target + ".tmp", which is
    flushed to disk and renamed over the target; the folder is flushed after the rename.
    On any failure the previous target is left as it was and the temporary file is removed.
    The file gets the given permission bits when it is created.
*/
bool replaceFileAtomically (const juce::File& target, const void* data, size_t size, int mode = 0644);

bool replaceFileAtomically (const juce::File& target, const juce::MemoryBlock& bytes, int mode = 0644);

/** Writes the text as UTF-8 (no byte-order mark) through replaceFileAtomically. */
bool replaceFileAtomically (const juce::File& target, const juce::String& text, int mode = 0644);

/** Deletes a file (not a folder). True when it is gone afterwards, also when it never existed. */
bool removeFileIfPresent (const juce::File& file);
} // namespace velm::platform
