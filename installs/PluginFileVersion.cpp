/*
 * Reads a plugin's version from the package-metadata note inside its ELF binary and reduces it to
 * three numbers. pluginFileVersion finds the binary, looking inside the bundle when the path is a
 * folder, and hands a stream to elfPluginVersion. ElfReader checks the file's header, lists the
 * note regions and extracts the metadata, whose JSON "version" text firstThreeNumbers then
 * shortens. Header values are taken as untested input, and a failure at any stage gives an empty
 * string.
 */
#include "installs/PluginFileVersion.h"

#include "net/JsonText.h"

#include <cstring>

namespace velm
{
namespace
{
constexpr juce::uint32 packageMetadataType = 0xcafe1a7e;
constexpr juce::int64 largestNote = 64 * 1024;
// Caps the work a damaged header can cause, as its 16-bit count could name up to 65535 entries.
constexpr int largestHeaderCount = 4096;

// A byte range as the headers state it; it may lie outside the file until packageMetadata has
// checked it.
struct Region
{
    juce::int64 offset = 0;
    juce::int64 size = 0;
};

// Reads only what the headers point at, each read bounded by the file's size.
class ElfReader
{
public:
    // The stream is kept by reference and must outlive the reader. If its length is unknown and
    // reported as -1, each read is refused.
    explicit ElfReader (juce::InputStream& input) : stream (input), fileSize (input.getTotalLength()) {}

    // Must succeed before the other methods are used, because it sets wide, which decides the
    // field offsets and the width of word. Byte 4 is 1 for 32-bit files and 2 for 64-bit ones.
    bool open()
    {
        unsigned char ident[16] {};

        if (! readAt (0, ident, sizeof (ident)))
            return false;

        if (std::memcmp (ident, "\x7f" "ELF", 4) != 0 || ident[5] != 1 /* little-endian */)
            return false;

        wide = ident[4] == 2;
        return ident[4] == 1 || ident[4] == 2;
    }

    juce::Array<Region> noteRegions()
    {
        juce::Array<Region> regions;

        // Program headers first (PT_NOTE), then section headers (SHT_NOTE) for files without them.
        auto phoff = word (wide ? 0x20 : 0x1c);
        auto phentsize = half (wide ? 0x36 : 0x2a);
        auto phnum = half (wide ? 0x38 : 0x2c);

        // An entry size of 0 would make each step read the same entry again, so it counts as no
        // table. Failed reads of the header fields also give 0 and end here.
        for (int i = 0; i < tableLength (phoff, phnum) && phentsize > 0; ++i)
        {
            auto entry = phoff + (juce::int64) i * phentsize;

            // Type 4 is PT_NOTE. The 64-bit entry has its offset at 8 and file size at 32; the
            // 32-bit entry has them at 4 and 16.
            if (u32 (entry) == 4)
                regions.add ({ word (entry + (wide ? 8 : 4)), word (entry + (wide ? 32 : 16)) });
        }

        if (! regions.isEmpty())
            return regions;

        auto shoff = word (wide ? 0x28 : 0x20);
        auto shentsize = half (wide ? 0x3a : 0x2e);
        auto shnum = half (wide ? 0x3c : 0x30);

        for (int i = 0; i < tableLength (shoff, shnum) && shentsize > 0; ++i)
        {
            auto entry = shoff + (juce::int64) i * shentsize;

            // Type 7 is SHT_NOTE, stored after the 4-byte name index, hence entry + 4.
            if (u32 (entry + 4) == 7)
                regions.add ({ word (entry + (wide ? 24 : 16)), word (entry + (wide ? 32 : 20)) });
        }

        return regions;
    }

    juce::MemoryBlock packageMetadata (const Region& region)
    {
        // Compares against fileSize - offset instead of adding offset and size, since a sum of two
        // large header values could overflow. A -1 from word is rejected here too.
        if (region.offset < 0 || region.size <= 0 || region.size > largestNote
            || region.offset > fileSize || region.size > fileSize - region.offset)
            return {};

        juce::MemoryBlock notes ((size_t) region.size);

        if (! readAt (region.offset, notes.getData(), notes.getSize()))
            return {};

        auto* bytes = static_cast<const unsigned char*> (notes.getData());
        size_t position = 0;

        // Each note starts with three 32-bit fields, 12 bytes in all, so fewer bytes than that
        // cannot hold another one.
        while (position + 12 <= notes.getSize())
        {
            auto nameSize = (size_t) little32 (bytes + position);
            auto descSize = (size_t) little32 (bytes + position + 4);
            auto type = little32 (bytes + position + 8);
            auto nameStart = position + 12;
            // The name is padded to a multiple of 4: a size of 4 stays 4, and 5 becomes 8.
            auto descStart = nameStart + ((nameSize + 3) & ~(size_t) 3);

            // descStart is tested before it is subtracted, because the unsigned difference would
            // wrap round. One note that does not fit ends the whole region, as the place of the
            // next is then unknown.
            if (nameSize > notes.getSize() || descSize > notes.getSize() || descStart > notes.getSize()
                || descSize > notes.getSize() - descStart)
                return {};

            // The 4 bytes compared include the zero that ends "FDO".
            if (type == packageMetadataType && nameSize == 4 && std::memcmp (bytes + nameStart, "FDO", 4) == 0)
            {
                auto length = descSize;

                // Zero bytes after the JSON text are cut off before it is parsed.
                while (length > 0 && bytes[descStart + length - 1] == 0)
                    --length;

                return juce::MemoryBlock (bytes + descStart, length);
            }

            // Moves at least 12 bytes forward even for an empty note, so the loop ends.
            position = descStart + ((descSize + 3) & ~(size_t) 3);
        }

        return {};
    }

private:
    // A table that starts outside the file has no entries; one inside it cannot run the
    // offsets past what an int64 holds.
    int tableLength (juce::int64 offset, int count) const
    {
        return offset >= 0 && offset <= fileSize ? std::min (count, largestHeaderCount) : 0;
    }

    static juce::uint32 little32 (const unsigned char* p)
    {
        return (juce::uint32) p[0] | ((juce::uint32) p[1] << 8) | ((juce::uint32) p[2] << 16) | ((juce::uint32) p[3] << 24);
    }

    bool readAt (juce::int64 offset, void* destination, size_t size)
    {
        return offset >= 0 && offset <= fileSize && (juce::int64) size <= fileSize - offset
               && stream.setPosition (offset) && stream.read (destination, (int) size) == (int) size;
    }

    juce::uint32 u32 (juce::int64 offset)
    {
        unsigned char b[4] {};
        // A failed read gives 0, which matches none of the types looked for.
        return readAt (offset, b, 4) ? little32 (b) : 0;
    }

    int half (juce::int64 offset)
    {
        unsigned char b[2] {};
        return readAt (offset, b, 2) ? (int) (b[0] | (b[1] << 8)) : 0;
    }

    // In 64-bit files a failed read or a value beyond int64 gives -1, which the range checks
    // refuse; in 32-bit files a failed read gives 0.
    juce::int64 word (juce::int64 offset)
    {
        if (! wide)
            return (juce::int64) u32 (offset);

        unsigned char b[8] {};

        if (! readAt (offset, b, 8))
            return -1;

        juce::uint64 value = 0;

        // The lowest byte is stored first, so the value is built from the last byte down.
        for (int i = 7; i >= 0; --i)
            value = (value << 8) | b[i];

        return value > (juce::uint64) std::numeric_limits<juce::int64>::max() ? -1 : (juce::int64) value;
    }

    juce::InputStream& stream;
    juce::int64 fileSize = 0;
    bool wide = false;
};

// "3.1.4.1592" reads 3.1.4 and "2.1" reads 2.1.0; each number is the part's leading digits.
juce::String firstThreeNumbers (const juce::String& version)
{
    juce::StringArray parts;
    parts.addTokens (version.trim(), ".", "");

    if (parts.isEmpty() || parts.size() > 64)
        return {};

    juce::StringArray numbers;

    for (int i = 0; i < 3; ++i)
    {
        // Absent parts count as 0. "3.1b2" has two parts and gives 3.1.0, because only the leading
        // digits of "1b2" are used.
        auto part = i < parts.size() ? parts[i] : juce::String ("0");
        auto digits = part.initialSectionContainingOnly ("0123456789");

        // Nine digits fit an int. A part that starts with something else, as in "v3.1", makes the
        // whole result empty instead of a guess.
        if (digits.isEmpty() || digits.length() > 9)
            return {};

        numbers.add (juce::String (digits.getIntValue()));
    }

    return numbers.joinIntoString (".");
}

// The "version" member of the first package-metadata note, as written; "" when none.
juce::String packageVersionText (juce::InputStream& elf)
{
    ElfReader reader (elf);

    if (! reader.open())
        return {};

    for (auto& region : reader.noteRegions())
    {
        auto metadata = reader.packageMetadata (region);

        if (metadata.isEmpty())
            continue;

        auto parsed = parseJsonBytes (metadata);

        if (auto* object = parsed.getDynamicObject())
            if (object->getProperty ("version").isString())
                return object->getProperty ("version").toString();

        // The first region with metadata decides: if its JSON has no text "version", later regions
        // are not tried.
        return {};
    }

    return {};
}
} // namespace

juce::String elfPluginVersion (juce::InputStream& elf)
{
    return firstThreeNumbers (packageVersionText (elf));
}

juce::String pluginFileVersion (const juce::String& path)
{
    if (path.isEmpty())
        return {};

    juce::File file (path);

    if (file.isDirectory())
    {
        // A folder is taken as a bundle: "/a/Name.vst3/" gives the stem "Name" and the file
        // Contents/x86_64-linux/Name.so inside it. Trailing slashes go first, or the name would be
        // empty.
        auto name = path.trimCharactersAtEnd ("/").fromLastOccurrenceOf ("/", false, false);
        auto stem = name.upToLastOccurrenceOf (".", false, false);
        file = file.getChildFile ("Contents").getChildFile ("x86_64-linux").getChildFile ((stem.isEmpty() ? name : stem) + ".so");
    }

    if (! file.existsAsFile())
        return {};

    juce::FileInputStream stream (file);
    return stream.openedOk() ? elfPluginVersion (stream) : juce::String();
}
} // namespace velm
