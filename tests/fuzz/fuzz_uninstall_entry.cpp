#include "installs/Detection.h"

#include <cstdint>
#include <cstdlib>

// Entry files are written by installers, by hand or by anything else that can write the folders.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace velm;

    auto version = entryDisplayVersion (juce::MemoryBlock (data, juce::jmin (size, (size_t) 1 << 20)));

    // A text or a number of the entry itself: valid UTF-8, and never longer than what was read.
    if (version.getNumBytesAsUTF8() > 3 * size
        || ! juce::CharPointer_UTF8::isValidString (version.toRawUTF8(), (int) version.getNumBytesAsUTF8()))
        std::abort();

    return 0;
}
