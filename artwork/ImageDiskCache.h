#pragma once

#include <juce_core/juce_core.h>

namespace velm
{
/** The disk cache's file name for an image URL: the lower-case hexadecimal digits of the
    URL's 64-bit hash (juce::String::hashCode64, read as unsigned, no leading zeros), ".",
    and an extension. The extension is the text after the URL's last "." (the whole URL
    when it has none) cut before its first "?", in lower case, when that is one to five
    letters a-z; otherwise "img". So ".../art.PNG?v=3" gives ".png", ".../image.jpeg2"
    gives ".img".
*/
juce::String imageCacheFileName (const juce::String& url);

/** Bounds the disk cache by age and size: walks the plain files of `folder` newest first,
    adding each file's size to a running total, and deletes a file modified more than
    `maxAgeMs` before `nowMs` or once the total has passed `maxTotalBytes`. So the newest
    files survive while they fit, and old ones go whatever their size.
*/
void pruneImageFolder (const juce::File& folder, juce::int64 nowMs, juce::int64 maxAgeMs, juce::int64 maxTotalBytes);
} // namespace velm
