/*
 * Reads through a raw descriptor that is opened in the constructor and closed in the destructor;
 * if opening fails, read returns -1 each time. The kernel is advised to read ahead, and as reading
 * goes on it is told which cached pages behind the reader can go. The position counters only drive
 * that advice, while the descriptor keeps its own file offset.
 */
#include "platform/SequentialFileReader.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>

namespace velm::platform
{
namespace
{
// How much already read may stay cached behind the reader.
constexpr juce::int64 cacheWindow = 8 << 20;
} // namespace

SequentialFileReader::SequentialFileReader (const juce::File& file)
    : fd (::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC))
{
    if (fd >= 0)
        ::posix_fadvise (fd, 0, 0, POSIX_FADV_SEQUENTIAL);
}

SequentialFileReader::~SequentialFileReader()
{
    if (fd >= 0)
        ::close (fd);
}

juce::int64 SequentialFileReader::read (void* destination, size_t size)
{
    if (fd < 0)
        return -1;

    auto* bytes = static_cast<char*> (destination);
    size_t total = 0;

    while (total < size)
    {
        auto count = ::read (fd, bytes + total, size - total);

        if (count < 0 && errno == EINTR)
            continue;

        if (count < 0)
        {
            if (total == 0)
                return -1;

            break; // the failure comes again with the next read
        }

        if (count == 0)
            break;

        total += (size_t) count;
    }

    position += (juce::int64) total;

    // With the 8 MiB window, a drop at exactly 16 MiB covers bytes 0 to 8 MiB and the next, at 24
    // MiB, covers 8 to 16 MiB, so the advice is given in batches.
    if (position - dropped >= 2 * cacheWindow)
    {
        auto upTo = position - cacheWindow;
        ::posix_fadvise (fd, dropped, upTo - dropped, POSIX_FADV_DONTNEED);
        dropped = upTo;
    }

    return (juce::int64) total;
}
} // namespace velm::platform
