#pragma once

#include <juce_core/juce_core.h>

namespace velm::platform
{
/** Reads a file once, from its start to its end, for files nobody reads again soon: the
    system is told to read ahead, and the pages already read are dropped from its cache
    behind the reader, so a large file does not push out what other programs keep cached.
*/
class SequentialFileReader final
{
public:
    explicit SequentialFileReader (const juce::File& file);
    ~SequentialFileReader();

    bool openedOk() const { return fd >= 0; }

    /** Up to `size` bytes: fewer only at the end of the file. 0 at the end, -1 when a read failed. */
    juce::int64 read (void* destination, size_t size);

private:
    int fd = -1;
    juce::int64 position = 0;
    juce::int64 dropped = 0;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SequentialFileReader)
};
} // namespace velm::platform
