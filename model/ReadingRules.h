#pragma once

#include "model/Marketing.h"

#include <juce_core/juce_core.h>

// Lenient readers for the JSON the store sends. They never fail: when `object` is not a
// JSON object every member reads as absent, and a missing or mistyped member gives the
// stated default.

namespace velm
{
/** "" when the member is absent, void or undefined; a string comes back unchanged, a number
    as its decimal text and a boolean as "1" or "0". Objects and arrays read as "".
*/
juce::String readString (const juce::var& object, juce::StringRef key);

/** An integer member as it is; a floating member truncated towards zero (clamped to the
    int64 range); a string made only of "-0123456789" parsed as a decimal integer
    ("" gives 0, "12-3" gives 12). Anything else, booleans included, gives `fallback`.
*/
juce::int64 readInt64 (const juce::var& object, juce::StringRef key, juce::int64 fallback);

/** A boolean member, or an integer member (non-zero is true); anything else, strings and
    floating numbers included, gives `fallback`.
*/
bool readBool (const juce::var& object, juce::StringRef key, bool fallback);

/** True when the member is absent, void or undefined. */
bool isMissing (const juce::var& object, juce::StringRef key);

/** The text form (as readString gives it) of every element of an array member, in order;
    empty when the member is not an array.
*/
juce::StringArray readStrings (const juce::var& object, juce::StringRef key);

/** The elements of an array member; empty when the member is not an array. */
juce::Array<juce::var> readArray (const juce::var& object, juce::StringRef key);

/** The "kind", "slug", "url" and "label" of an object, read with readString; all four
    empty when `value` is not an object.
*/
Marketing::Action readAction (const juce::var& value);

/** The member itself, or a void value when it is absent or `object` is not a JSON object. */
const juce::var& memberOf (const juce::var& object, juce::StringRef key);

/** True for a JSON object; unlike juce::var::isObject, false for arrays. */
bool isJsonObject (const juce::var& value);

/** The JSON library's value-to-bool conversion: non-zero numbers, objects, arrays and
    strings that start with a non-zero integer or read "true" or "yes" are true; void is
    false. Long digit strings saturate instead of overflowing.
*/
bool convertToBool (const juce::var& value);

/** The JSON library's value-to-int64 conversion: numbers truncated towards zero, booleans
    as 0 or 1, strings by their leading decimal integer, anything else 0. Values beyond
    the int64 range are clamped instead of overflowing.
*/
juce::int64 convertToInt64 (const juce::var& value);
} // namespace velm
