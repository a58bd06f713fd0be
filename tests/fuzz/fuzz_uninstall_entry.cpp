#include "installs/Detection.h"

#include <cstdint>
#include <cstdlib>

// Entry files are written by installers, by hand or by anything else that can write the folders.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace velm;

    auto text = juce::String::createStringFromData (data, (int) juce::jmin (size, (size_t) 1 << 20));
    auto version = entryDisplayVersion (text);

    // The value is a text or a number of the entry itself, never longer than what was read.
    if (version.length() > text.length())
        std::abort();

    return 0;
}
