/*
 * Builds the smallest ELF image that can carry a version note, and plug-in bundles that contain
 * one. The image is written front to back in one pass: a 64-byte file header, one 56-byte program
 * header, then the note at offset 120. The order and width of the writes are the format, so a
 * field added or resized shifts all that follows.
 */
#include "tools/store/ElfFile.h"

namespace velm::store
{
namespace
{
// Writes the lowest byte first: 62 in 2 bytes becomes 3e 00.
void put (juce::MemoryOutputStream& out, juce::uint64 value, int bytes)
{
    for (int i = 0; i < bytes; ++i)
        out.writeByte ((char) ((value >> (8 * i)) & 0xff));
}

void pad (juce::MemoryOutputStream& out)
{
    while (out.getDataSize() % 4 != 0)
        out.writeByte (0);
}
} // namespace

juce::MemoryBlock elfWithPackageMetadata (const juce::String& json)
{
    const juce::uint64 headerSize = 64, programHeaderSize = 56;
    auto descSize = json.getNumBytesAsUTF8() + 1;
    // Twelve bytes of note header, four for the name, then the text rounded up to a multiple of 4.
    // A text of 20 bytes and its zero make 21, so 24 are reserved and the note takes 40.
    auto noteSize = 12 + 4 + ((descSize + 3) & ~(size_t) 3);

    juce::MemoryOutputStream out;
    out.write ("\x7f" "ELF", 4);
    out.writeByte (2);   // 64-bit
    out.writeByte (1);   // little-endian
    out.writeByte (1);   // version
    while (out.getDataSize() < 16)
        out.writeByte (0);
    put (out, 3, 2);     // ET_DYN
    put (out, 62, 2);    // x86-64
    put (out, 1, 4);
    put (out, 0, 8);     // entry
    put (out, headerSize, 8);
    put (out, 0, 8);     // no section headers
    put (out, 0, 4);
    put (out, headerSize, 2);
    put (out, programHeaderSize, 2);
    put (out, 1, 2);
    put (out, 64, 2);
    put (out, 0, 2);
    put (out, 0, 2);

    put (out, 4, 4);     // PT_NOTE
    put (out, 4, 4);     // readable
    put (out, headerSize + programHeaderSize, 8);
    put (out, 0, 8);
    put (out, 0, 8);
    put (out, noteSize, 8);
    put (out, noteSize, 8);
    put (out, 4, 8);

    put (out, 4, 4);
    // The length is the unpadded one; readers round it up themselves.
    put (out, descSize, 4);
    put (out, 0xcafe1a7e, 4);
    // Four bytes, so the terminating zero goes along.
    out.write ("FDO", 4);
    out.write (json.toRawUTF8(), json.getNumBytesAsUTF8());
    out.writeByte (0);
    pad (out);

    return out.getMemoryBlock();
}

juce::File writeVst3Bundle (const juce::File& folder, const juce::String& name, const juce::String& version)
{
    auto bundle = folder.getChildFile (name + ".vst3");
    auto inner = bundle.getChildFile ("Contents").getChildFile ("x86_64-linux");
    inner.createDirectory();

    if (version.isNotEmpty())
    {
        auto elf = elfWithPackageMetadata ("{\"version\":\"" + version + "\"}");
        inner.getChildFile (name + ".so").replaceWithData (elf.getData(), elf.getSize());
    }

    return bundle;
}
} // namespace velm::store
