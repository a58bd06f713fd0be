#include "platform/BackgroundFileWriter.h"

#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <mutex>
#include <system_error>
#include <thread>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace velm::platform
{
namespace
{
constexpr size_t pageBytes = 4096;

// How much of a file kept out of the cache may still be cached behind the writer.
constexpr juce::int64 cacheWindow = 16 << 20;

bool writeAll (int fd, const char* data, size_t size)
{
    while (size > 0)
    {
        auto written = ::write (fd, data, size);

        if (written < 0 && errno == EINTR)
            continue;

        if (written <= 0)
            return false;

        data += written;
        size -= (size_t) written;
    }

    return true;
}
} // namespace

struct BackgroundFileWriter::Shared
{
    int fd = -1;
    size_t bufferBytes;
    int bufferCount;
    Options options;

    // Mapped apart from the heap: page-aligned, so the kernel copies whole pages into the
    // file's cache, and given back to the system as soon as the writer closes.
    char* memory = nullptr;
    std::vector<size_t> sizes;

    // Buffers count up through the ring: the caller fills number `handed`, the writer and
    // the reader follow behind; a buffer is free again once both have passed it.
    size_t filled = 0;
    juce::uint64 handed = 0;
    juce::uint64 written = 0;
    juce::uint64 seen = 0;

    std::mutex lock;
    std::condition_variable changed;
    bool stopping = false;
    std::atomic<bool> failed { false };
    std::thread writerThread, readerThread;

    // The writer thread's own: where the file ends, and how far its pages have been dropped.
    juce::int64 position = 0;
    juce::int64 dropped = 0;

    Shared (const juce::File& file, Start start, Options chosen)
        : bufferBytes ((juce::jmax ((size_t) 1, chosen.bufferBytes) + pageBytes - 1) / pageBytes * pageBytes),
          bufferCount (juce::jmax (2, chosen.buffers)), options (std::move (chosen)), sizes ((size_t) bufferCount)
    {
        auto* mapped = ::mmap (nullptr, mappedBytes(), PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);

        if (mapped == MAP_FAILED)
            return;

        memory = static_cast<char*> (mapped);

        auto flags = O_WRONLY | O_CREAT | O_CLOEXEC | (start == Start::empty ? O_TRUNC : O_APPEND);
        fd = ::open (file.getFullPathName().toRawUTF8(), flags, 0644);

        if (fd < 0)
            return;

        position = dropped = (juce::int64)::lseek (fd, 0, SEEK_END);

        if (! options.reader)
            seen = std::numeric_limits<juce::uint64>::max();

        try
        {
            writerThread = std::thread ([this] { follow (written, [this] (size_t index) { writeBuffer (index); }); });

            if (options.reader)
                readerThread = std::thread ([this] { follow (seen, [this] (size_t index) { readBuffer (index); }); });
        }
        catch (const std::system_error&)
        {
            stop();
        }
    }

    ~Shared()
    {
        stop();

        if (memory != nullptr)
            ::munmap (memory, mappedBytes());
    }

    size_t mappedBytes() const { return bufferBytes * (size_t) bufferCount; }

    bool isOpen() const { return writerThread.joinable() && (readerThread.joinable() || ! options.reader); }

    char* buffer (size_t index) const { return memory + index * bufferBytes; }

    size_t current() const { return (size_t) (handed % (juce::uint64) bufferCount); }

    void stop()
    {
        {
            std::lock_guard<std::mutex> guard (lock);
            stopping = true;
        }

        changed.notify_all();

        for (auto* thread : { &writerThread, &readerThread })
            if (thread->joinable())
                thread->join();

        if (fd >= 0)
            ::close (fd);

        fd = -1;
    }

    // One follower's loop: takes each handed buffer in turn until the writer stops.
    void follow (juce::uint64& done, const std::function<void (size_t)>& work)
    {
        std::unique_lock<std::mutex> guard (lock);

        for (;;)
        {
            changed.wait (guard, [&] { return stopping || done < handed; });

            if (done == handed)
                return;

            auto index = (size_t) (done % (juce::uint64) bufferCount);
            guard.unlock();
            work (index);
            guard.lock();
            ++done;
            changed.notify_all();
        }
    }

    void readBuffer (size_t index) { options.reader (buffer (index), sizes[index]); }

    void writeBuffer (size_t index)
    {
        // After a failure the file ends where it broke: nothing later may follow a gap.
        if (failed)
            return;

        if (! writeAll (fd, buffer (index), sizes[index]))
        {
            failed = true;
            return;
        }

        position += (juce::int64) sizes[index];

        if (options.keepOutOfCache)
            dropWrittenPages (sizes[index]);
    }

    // Starts the disk write of what just went in, and drops the pages of what went in a
    // window earlier once they are on the disk. Pages the disk refused are never dropped
    // unnoticed: what is read back later would not be what was written.
    void dropWrittenPages (size_t justWritten)
    {
        ::sync_file_range (fd, position - (juce::int64) justWritten, (juce::int64) justWritten, SYNC_FILE_RANGE_WRITE);

        while (position - dropped >= 2 * cacheWindow)
        {
            if (! waitForDisk (dropped, cacheWindow))
            {
                failed = true;
                return;
            }

            ::posix_fadvise (fd, dropped, cacheWindow, POSIX_FADV_DONTNEED);
            dropped += cacheWindow;
        }
    }

    // False when the disk failed to take the range; a system that cannot wait for it says
    // nothing either way.
    bool waitForDisk (juce::int64 from, juce::int64 length)
    {
        auto flags = SYNC_FILE_RANGE_WAIT_BEFORE | SYNC_FILE_RANGE_WRITE | SYNC_FILE_RANGE_WAIT_AFTER;

        while (::sync_file_range (fd, from, length, flags) != 0)
            if (errno != EINTR)
                return errno != EIO && errno != ENOSPC && errno != EDQUOT;

        return true;
    }

    void handOver()
    {
        std::unique_lock<std::mutex> guard (lock);
        sizes[current()] = filled;
        ++handed;
        changed.notify_all();
        changed.wait (guard, [this] { return handed - std::min (written, seen) < (juce::uint64) bufferCount; });
        filled = 0;
    }

    bool flush()
    {
        if (filled > 0)
            handOver();

        std::unique_lock<std::mutex> guard (lock);
        changed.wait (guard, [this] { return written == handed && (seen == handed || ! options.reader); });

        // The writer is idle now. The last window of a file kept out of the cache is on the
        // disk too before the file counts as written.
        if (options.keepOutOfCache && ! failed && ! waitForDisk (dropped, 0))
            failed = true;

        return ! failed;
    }
};

BackgroundFileWriter::BackgroundFileWriter (const juce::File& file, Start start, Options options)
    : shared (std::make_unique<Shared> (file, start, std::move (options)))
{
}

BackgroundFileWriter::~BackgroundFileWriter()
{
    if (openedOk())
        shared->flush();
}

bool BackgroundFileWriter::openedOk() const
{
    return shared->isOpen();
}

char* BackgroundFileWriter::space()
{
    return openedOk() ? shared->buffer (shared->current()) + shared->filled : nullptr;
}

size_t BackgroundFileWriter::spaceSize() const
{
    return openedOk() ? shared->bufferBytes - shared->filled : 0;
}

bool BackgroundFileWriter::commit (size_t count)
{
    if (! openedOk())
        return false;

    jassert (count <= spaceSize());
    shared->filled += juce::jmin (count, spaceSize());

    if (shared->filled == shared->bufferBytes)
        shared->handOver();

    return ! shared->failed;
}

bool BackgroundFileWriter::write (const void* data, size_t size)
{
    auto* bytes = static_cast<const char*> (data);

    while (size > 0)
    {
        auto count = juce::jmin (size, spaceSize());

        if (count == 0)
            return false;

        std::memcpy (space(), bytes, count);

        if (! commit (count))
            return false;

        bytes += count;
        size -= count;
    }

    return openedOk() && ! shared->failed;
}

bool BackgroundFileWriter::flush()
{
    return openedOk() && shared->flush();
}
} // namespace velm::platform
