#pragma once

#include <juce_core/juce_core.h>

#include <functional>
#include <memory>

namespace velm::platform
{
/** Writes a file on a thread of its own, so the caller can fetch the next bytes while the
    last ones go into the file. The caller fills the writer's buffers in place (space, then
    commit); each full buffer is written whole, in order.

    An optional reader of the bytes (a hash, say) sees every committed buffer on a second
    thread, in order, while the same buffer is being written: what it reads is exactly
    what goes into the file, since nobody touches a buffer until both are done with it.

    A flush hands every byte to the file system, as a write call does; only a file kept out
    of the cache (see Options) waits for the disk. Bytes that cannot be written end the file
    there: later ones are not written (the reader still sees them) and every call after that
    reports the failure.

    Use it from one thread at a time.
*/
class BackgroundFileWriter final
{
public:
    enum class Start
    {
        atEnd, // keeps what the file holds and adds after it
        empty  // the file holds nothing before the first byte written
    };

    struct Options
    {
        size_t bufferBytes = 1 << 20;
        int buffers = 4;

        /** Sees each committed buffer's bytes on a thread of its own. */
        std::function<void (const char* data, size_t size)> reader;

        /** For files written once and read once, much later or never through the cache:
            the bytes written are pushed to the disk as the file grows and their pages
            dropped from the system's cache, so a large file neither piles up unwritten
            memory nor pushes out what other programs keep cached. A flush then also waits
            until every byte is on the disk, and a disk that refused some fails the file.
        */
        bool keepOutOfCache = false;
    };

    /** Opens the file, creating it (mode 0644 before the umask) when missing. */
    BackgroundFileWriter (const juce::File& file, Start start, Options options);

    /** Writes what was committed, then closes the file. */
    ~BackgroundFileWriter();

    bool openedOk() const;

    /** Where the next bytes go, and how many fit there: at least one while the file is open. */
    char* space();
    size_t spaceSize() const;

    /** Takes the first `count` bytes put into space(). False once a write has failed. */
    bool commit (size_t count);

    /** Copies bytes in through space() and commit(). */
    bool write (const void* data, size_t size);

    /** Returns once every committed byte is in the file and was seen by the reader. False
        when any write failed.
    */
    bool flush();

private:
    struct Shared;
    std::unique_ptr<Shared> shared;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (BackgroundFileWriter)
};
} // namespace velm::platform
