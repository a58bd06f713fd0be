#include "platform/AtomicFile.h"

#include <cerrno>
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

        data += written;
        size -= (size_t) written;
    }

    return true;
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

    auto temporary = target.getFullPathName() + ".tmp";
    auto fd = ::open (temporary.toRawUTF8(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC | O_NOFOLLOW, (mode_t) mode);

    if (fd < 0)
        return false;

    auto ok = writeAll (fd, static_cast<const char*> (data), size) && ::fsync (fd) == 0;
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
