/*
 * Builds the plain text for a support mail from the program's identity, the os-release file and
 * the end of the newest log. text() puts the parts in order, using systemName for the system and
 * newestLog followed by lastLines for the log. Missing or unreadable files do not stop it: the
 * system becomes "Linux" and the log lines are left out. The functions keep no state between
 * calls.
 */
#include "state/Diagnostics.h"

#include "site/SiteConstants.h"

#include <algorithm>

namespace velm
{
namespace
{
// An os-release value is shell-like: optionally quoted, with backslash escapes.
juce::String unquoted (const juce::String& value)
{
    auto text = value.trim();

    // The length check keeps a lone quote from counting as both the opening and the closing one.
    if (text.length() >= 2 && (text[0] == '"' || text[0] == '\'') && text.getLastCharacter() == text[0])
        text = text.substring (1, text.length() - 1);

    juce::String result;

    for (auto p = text.getCharPointer(); ! p.isEmpty();)
    {
        auto c = p.getAndAdvance();

        // A backslash is dropped and the character after it kept, so a\"b becomes a"b. One at the
        // very end has nothing to escape and stays.
        if (c == '\\' && ! p.isEmpty())
            c = p.getAndAdvance();

        result << juce::String::charToString (c);
    }

    return result.trim();
}

int countLineFeeds (const juce::MemoryBlock& bytes)
{
    auto* data = static_cast<const char*> (bytes.getData());
    return (int) std::count (data, data + bytes.getSize(), '\n');
}
} // namespace

juce::String Diagnostics::text (bool signedIn, const Sources& sources)
{
    juce::StringArray lines;
    lines.add (juce::String (identity::applicationName) + " " + identity::applicationVersion);
    lines.add (systemName (sources.osRelease) + " 64-bit");
    lines.add (juce::String ("Signed in: ") + (signedIn ? "yes" : "no"));
    lines.add ({});

    // Without a log the text ends after the empty line.
    if (auto log = newestLog (sources.logsFolder); log != juce::File())
    {
        lines.add (log.getFileName() + ":");
        lines.addArray (lastLines (log, logLines));
    }

    return lines.joinIntoString ("\n");
}

juce::String Diagnostics::text (bool signedIn)
{
    return text (signedIn, Sources {});
}

juce::String Diagnostics::systemName (const juce::File& osRelease)
{
    juce::StringArray lines;
    lines.addLines (osRelease.loadFileAsString());

    for (auto& line : lines)
    {
        auto trimmed = line.trim();

        if (trimmed.startsWith ("PRETTY_NAME="))
        {
            // Cuts at the first equals sign only, so later ones stay in the value.
            auto name = unquoted (trimmed.fromFirstOccurrenceOf ("=", false, false));
            return name.isNotEmpty() ? name : juce::String ("Linux");
        }
    }

    return "Linux";
}

juce::File Diagnostics::newestLog (const juce::File& folder)
{
    auto logs = folder.findChildFiles (juce::File::findFiles, false, "velm*.log");

    if (logs.isEmpty())
        return {};

    // Equal times fall back to the name, whose date stamp orders the runs.
    return *std::max_element (logs.begin(), logs.end(),
                              [] (const juce::File& a, const juce::File& b)
                              {
                                  auto ta = a.getLastModificationTime().toMilliseconds();
                                  auto tb = b.getLastModificationTime().toMilliseconds();
                                  return ta != tb ? ta < tb : a.getFileName() < b.getFileName();
                              });
}

// Reads 64 KiB blocks backwards until the tail holds enough line feeds or the file's start is
// reached. A 150000-byte file is read from 84464, then if needed from 18928, then from 0.
juce::StringArray Diagnostics::lastLines (const juce::File& file, int count)
{
    juce::FileInputStream in (file);

    if (! in.openedOk() || count <= 0)
        return {};

    constexpr juce::int64 blockBytes = 65536;
    // The length is taken once, so lines the program appends to the log during the read are left
    // out.
    auto start = in.getTotalLength();
    juce::MemoryBlock tail;

    // One line feed more than lines wanted marks where the first wanted line begins.
    while (start > 0 && countLineFeeds (tail) <= count)
    {
        auto size = std::min (blockBytes, start);
        start -= size;
        juce::MemoryBlock block ((size_t) size);

        // A short read, as when the file shrinks meanwhile, gives no lines rather than a damaged
        // tail.
        if (! in.setPosition (start) || in.read (block.getData(), (int) size) != (int) size)
            return {};

        // The new block lies earlier in the file, so the tail collected so far goes behind it.
        block.append (tail.getData(), tail.getSize());
        tail = std::move (block);
    }

    auto* data = static_cast<const char*> (tail.getData());
    auto* end = data + tail.getSize();
    auto* from = data;

    // Cut at a line feed, never inside a character, when the file's start was not reached.
    if (start > 0)
        from = std::find (data, end, '\n') + 1;

    juce::StringArray lines;
    lines.addLines (juce::String::fromUTF8 (from, (int) (end - from)));

    // The line feed that ends the last line starts no line of its own.
    if (end > from && (end[-1] == '\n' || end[-1] == '\r'))
        lines.remove (lines.size() - 1);

    // With fewer lines than wanted the number is negative, for example 5 - 200 = -195, and
    // removeRange then removes nothing.
    lines.removeRange (0, lines.size() - count);
    return lines;
}

juce::String Diagnostics::copiedNotice()
{
    return "Paste them into your email to " + site::supportEmail() + ".";
}
} // namespace velm
