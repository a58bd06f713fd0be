#pragma once

#include <juce_core/juce_core.h>

namespace velm
{
/** The deepest nesting of objects and arrays that parseJsonText accepts. */
inline constexpr int maxJsonNesting = 256;

/** Reads JSON text (RFC 8259, any value at the top) into the values juce::JSON::parse makes:
    DynamicObject, Array, String, int when the magnitude is below 2^31, else int64, double
    for fractions, exponents and integers beyond int64, bool, and void for null.

    Unlike juce::JSON::parse it is safe for any input: huge integers do not overflow,
    nesting deeper than maxJsonNesting is refused instead of exhausting the stack, and
    truncated text, trailing text or any other syntax error gives void; bytes that are not
    well-formed UTF-8 read as U+FFFD, so every text it returns is valid. Members with an
    empty name are skipped (an object cannot hold them); a later duplicate replaces an
    earlier one. The escape "\a", which the JUCE writer produces, is accepted.
*/
juce::var parseJsonText (const juce::String& text);

/** parseJsonText for raw bytes as they come from a file, a note or the network, without
    making a juce::String of them first; a UTF-8 byte-order mark is skipped.
*/
juce::var parseJsonBytes (const void* data, size_t size);
juce::var parseJsonBytes (const juce::MemoryBlock& bytes);

/** The file's bytes through parseJsonBytes (a file with a UTF-16 byte-order mark is decoded
    first); void when the file is missing, is a folder or cannot be read.
*/
juce::var readJsonFile (const juce::File& file);
} // namespace velm
