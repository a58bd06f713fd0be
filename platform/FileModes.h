#pragma once

#include <juce_core/juce_core.h>

namespace velm::platform
{
/** Adds the user's execute bit to a regular file. False when it is not one or cannot be changed. */
bool makeExecutableByUser (const juce::File& file);

/** True when the path names a regular file (after following links) with an execute bit. */
bool isExecutableFile (const juce::File& file);

/** True when this user can create files in the folder or, while it does not exist yet, in
    the nearest folder above it that does: false on a read-only file system, or without the
    right to write there.
*/
bool canCreateFilesIn (const juce::File& folder);

/** True when users other than this one could add, replace or remove files in the folder
    (reached through any symbolic links): it is writable by everyone, or by a group other
    than the user's own, and lacks the sticky bit; or it belongs to another user than this
    one or the administrator. False for a folder only the user can change, and when it
    cannot be examined.
*/
bool isChangeableByOthers (const juce::File& folder);
} // namespace velm::platform
