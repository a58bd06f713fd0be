/*
 * Derives a cached image's file name from its URL and trims the folder such files sit in. The two
 * functions share no state: a name depends on the URL alone, and pruning goes by time and size,
 * not by name.
 */
#include "artwork/ImageDiskCache.h"

#include <algorithm>
#include <vector>

namespace velm
{
namespace
{
juce::String hexDigits (juce::uint64 value)
{
    static constexpr const char* digits = "0123456789abcdef";
    juce::String text;

    // The body runs before the test, so a value of zero gives "0" and not an empty name.
    do
    {
        text = juce::String::charToString ((juce::juce_wchar) digits[value & 15]) + text;
        value >>= 4;
    } while (value != 0);

    return text;
}

juce::String extensionOf (const juce::String& url)
{
    auto dot = url.lastIndexOfChar ('.');
    auto tail = dot < 0 ? url : url.substring (dot + 1);
    auto extension = tail.upToFirstOccurrenceOf ("?", false, false).toLowerCase();

    // A tail with a slash, dot or digit fails the letter test, so the URL cannot bring a path
    // separator into the name.
    if (extension.isNotEmpty() && extension.length() < 6 && extension.containsOnly ("abcdefghijklmnopqrstuvwxyz"))
        return extension;

    return "img";
}
} // namespace

juce::String imageCacheFileName (const juce::String& url)
{
    return hexDigits ((juce::uint64) url.hashCode64()) + "." + extensionOf (url);
}

void pruneImageFolder (const juce::File& folder, juce::int64 nowMs, juce::int64 maxAgeMs, juce::int64 maxTotalBytes)
{
    struct Entry
    {
        juce::File file;
        juce::int64 modified;
        juce::int64 size;
    };

    std::vector<Entry> entries;

    for (auto& file : folder.findChildFiles (juce::File::findFiles, false, "*"))
        entries.push_back ({ file, file.getLastModificationTime().toMilliseconds(), file.getSize() });

    std::stable_sort (entries.begin(), entries.end(),
                      [] (const Entry& a, const Entry& b) { return a.modified > b.modified; });

    juce::int64 total = 0;

    for (auto& entry : entries)
    {
        // A deleted file still counts: sizes 60, 50, 10 with a limit of 100 keep the first file
        // alone.
        total += entry.size;

        if (nowMs - entry.modified > maxAgeMs || total > maxTotalBytes)
            entry.file.deleteFile();
    }
}
} // namespace velm
