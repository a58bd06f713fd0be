#pragma once

#include <juce_core/juce_core.h>

namespace velm::platform
{
/** Replaces the target's content in one step. The bytes go to a temporary file of a fresh,
    unpredictable name next to the target, created anew (never an existing file, never
    through a symbolic link) with the given permission bits, narrowed only by the umask;
    it is flushed to disk and renamed over the target, and the folder is flushed after the
    rename. Temporary files that interrupted earlier writes of the same target left behind
    are removed first. On any failure the previous target is left as it was and the
    temporary file is removed. Secrets pass 0600.
*/
bool replaceFileAtomically (const juce::File& target, const void* data, size_t size, int mode = 0644);

bool replaceFileAtomically (const juce::File& target, const juce::MemoryBlock& bytes, int mode = 0644);

/** Writes the text as UTF-8 (no byte-order mark) through replaceFileAtomically. */
bool replaceFileAtomically (const juce::File& target, const juce::String& text, int mode = 0644);

/** Deletes a file (not a folder). True when it is gone afterwards, also when it never existed. */
bool removeFileIfPresent (const juce::File& file);
} // namespace velm::platform
