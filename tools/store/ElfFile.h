#pragma once

#include <juce_core/juce_core.h>

namespace velm::store
{
/** A minimal 64-bit little-endian ELF file whose one PT_NOTE segment holds an FDO
    package-metadata note with the given JSON text, as `ld --package-metadata` writes it.
*/
juce::MemoryBlock elfWithPackageMetadata (const juce::String& json);

/** Writes a plug-in bundle folder "<folder>/<name>.vst3" whose inner
    Contents/x86_64-linux/<name>.so carries the version; an empty version writes no inner file.
*/
juce::File writeVst3Bundle (const juce::File& folder, const juce::String& name, const juce::String& version);
} // namespace velm::store
