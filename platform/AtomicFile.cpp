/*
 * Replaces or removes whole files, so that a reader of the target meets either the old content or
 * the new. The overloads for a memory block and for text end in the raw-bytes one, which clears
 * leftovers, fills a temporary file beside the target and renames it into place. The order of
 * write, sync, close, rename and folder sync is what makes this hold across a crash. Nothing is
 * kept between calls.
 */
#include "platform/AtomicFile.h"

#include "platform/Random.h"

#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velm::platform
{
namespace
{
bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        auto written = ::write (fd, data, size);

        if (written < 0)
        {
            if (errno == EINTR)
                continue;

            return false;
        }

        // A write may take fewer bytes than asked: if 6 of 10 go in, the next round starts at data
        // + 6 with 4 left.
        data += written;
        size -= (size_t) written;
    }

    return true;
}

// Shared by the naming and the leftover test: 8 bytes become the 16 hex digits that isLeftoverOf
// expects.
constexpr int randomPartBytes = 8;

// "." + name + "." + 16 hex digits + ".tmp": hidden, and never guessed ahead by anyone else.
juce::String temporaryName (const juce::String& name)
{
    unsigned char random[randomPartBytes] {};

    if (! randomBytes (random, sizeof (random)))
        return {};

    // Group size 0 keeps spaces out of the hex digits; with them isLeftoverOf would not recognise
    // the name.
    return "." + name + "." + juce::String::toHexString (random, (int) sizeof (random), 0) + ".tmp";
}

bool isLeftoverOf (const juce::String& name, const juce::String& candidate)
{
    // The fixed name earlier versions used, and the fresh names of interrupted writes.
    if (candidate == name + ".tmp")
        return true;

    auto prefix = "." + name + ".";

    if (! candidate.startsWith (prefix) || ! candidate.endsWith (".tmp"))
        return false;

    // For "a.txt", ".a.txt.0123456789abcdef.tmp" has a 7-character prefix and 27 characters in
    // all, so substring (7, 23) yields the 16 digits.
    auto middle = candidate.substring (prefix.length(), candidate.length() - 4);
    return middle.length() == 2 * randomPartBytes && middle.containsOnly ("0123456789abcdef");
}

// Unlinks each leftover itself: a symbolic link planted there goes, not what it points at.
void removeLeftovers (const juce::File& target)
{
    auto folder = target.getParentDirectory().getFullPathName();
    auto* listing = ::opendir (folder.toRawUTF8());

    if (listing == nullptr)
        return;

    // Names are collected first and unlinked after closedir, so the folder does not change while
    // it is being read.
    juce::StringArray leftovers;

    while (auto* entry = ::readdir (listing))
    {
        auto candidate = juce::String::fromUTF8 (entry->d_name);

        if (isLeftoverOf (target.getFileName(), candidate))
            leftovers.add (candidate);
    }

    ::closedir (listing);

    for (auto& leftover : leftovers)
        ::unlink ((folder + "/" + leftover).toRawUTF8());
}

void syncFolder (const juce::File& folder)
{
    auto fd = ::open (folder.getFullPathName().toRawUTF8(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);

    if (fd >= 0)
    {
        ::fsync (fd);
        ::close (fd);
    }
}
} // namespace

bool replaceFileAtomically (const juce::File& target, const void* data, size_t size, int mode)
{
    if (target.getFullPathName().isEmpty() || target.isDirectory())
        return false;

    removeLeftovers (target);

    // O_EXCL: a fresh file whose mode is ours, never a stale one keeping its own mode;
    // O_NOFOLLOW: never a file a planted link points at.
    juce::String temporary;
    int fd = -1;

    // Only a name already taken leads to another try, with fresh random digits; any other error
    // ends the call.
    for (int attempt = 0; attempt < 4 && fd < 0; ++attempt)
    {
        auto name = temporaryName (target.getFileName());

        if (name.isEmpty())
            return false;

        temporary = target.getSiblingFile (name).getFullPathName();
        fd = ::open (temporary.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, (mode_t) mode);

        if (fd < 0 && errno != EEXIST)
            return false;
    }

    if (fd < 0)
        return false;

    auto ok = writeAll (fd, static_cast<const char*> (data), size) && ::fsync (fd) == 0;
    // The close comes first in the expression, so the descriptor is released even after a failed
    // write, and a close error still prevents the rename.
    ok = (::close (fd) == 0) && ok;
    ok = ok && ::rename (temporary.toRawUTF8(), target.getFullPathName().toRawUTF8()) == 0;

    if (! ok)
    {
        ::unlink (temporary.toRawUTF8());
        return false;
    }

    syncFolder (target.getParentDirectory());
    return true;
}

bool replaceFileAtomically (const juce::File& target, const juce::MemoryBlock& bytes, int mode)
{
    return replaceFileAtomically (target, bytes.getData(), bytes.getSize(), mode);
}

bool replaceFileAtomically (const juce::File& target, const juce::String& text, int mode)
{
    return replaceFileAtomically (target, text.toRawUTF8(), text.getNumBytesAsUTF8(), mode);
}

bool removeFileIfPresent (const juce::File& file)
{
    if (file.getFullPathName().isEmpty())
        return false;

    return ::unlink (file.getFullPathName().toRawUTF8()) == 0 || errno == ENOENT;
}
} // namespace velm::platform
