#include "installs/PluginFileVersion.h"

#include <cstdint>
#include <cstdlib>

// Plug-in files come from installers and from whatever else lands in the plug-in folders.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace velm;

    juce::MemoryInputStream elf (data, size, false);
    auto version = elfPluginVersion (elf);

    if (version.isEmpty())
        return 0;

    // Three decimal numbers joined by dots, nothing else.
    juce::StringArray parts;
    parts.addTokens (version, ".", "");

    if (parts.size() != 3)
        std::abort();

    for (auto& part : parts)
        if (part.isEmpty() || ! part.containsOnly ("0123456789") || part.length() > 9)
            std::abort();

    return 0;
}
