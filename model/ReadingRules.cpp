/*
 * Gives the JSON parsers typed access to values whose type cannot be relied on. The read functions
 * fetch a member through memberOf and accept only certain types, giving a default or the caller's
 * fallback otherwise. The two convert functions take a value directly and accept more, for example
 * text such as "yes" as a boolean. Both groups share the same integer parsing and clamping, so
 * out-of-range numbers saturate alike.
 */
#include "model/ReadingRules.h"

#include <cmath>
#include <limits>

namespace velm
{
namespace
{
constexpr auto int64Max = std::numeric_limits<juce::int64>::max();
constexpr auto int64Min = std::numeric_limits<juce::int64>::min();

bool isAbsent (const juce::var& value)
{
    return value.isVoid() || value.isUndefined();
}

juce::String textOf (const juce::var& value)
{
    if (value.isString() || value.isInt() || value.isInt64() || value.isDouble() || value.isBool())
        return value.toString();

    return {};
}

juce::int64 truncateToInt64 (double value, juce::int64 fallback)
{
    // NaN fails both comparisons below and would reach the cast, whose result is undefined for it.
    // Infinities are caught by the clamps.
    if (std::isnan (value))
        return fallback;

    // 2^63 is exact as a double; every double below it and at or above -2^63 converts safely.
    constexpr double limit = 9223372036854775808.0;

    if (value >= limit)
        return int64Max;

    if (value < -limit)
        return int64Min;

    return (juce::int64) value;
}

/** Leading whitespace, an optional "-", then decimal digits up to the first other character. */
juce::int64 leadingInteger (const juce::String& text)
{
    auto p = text.getCharPointer().findEndOfWhitespace();
    const auto negative = *p == '-';

    if (negative)
        ++p;

    // The magnitude is collected unsigned because the negative range reaches one further than the
    // positive one.
    const auto limit = negative ? (juce::uint64) int64Max + 1 : (juce::uint64) int64Max;
    juce::uint64 magnitude = 0;

    for (auto c = *p; c >= '0' && c <= '9'; c = *++p)
    {
        const auto digit = (juce::uint64) (c - '0');

        // Tests before multiplying, so the product cannot overflow. With the positive limit and a
        // magnitude of 922337203685477580, the digit 7 still fits and gives exactly the maximum,
        // while 8 lowers the quotient to 922337203685477579 and clamps.
        if (magnitude > (limit - digit) / 10)
        {
            magnitude = limit;
            break;
        }

        magnitude = magnitude * 10 + digit;
    }

    if (! negative)
        return (juce::int64) magnitude;

    // A magnitude of 2^63 does not fit in an int64, so it cannot be cast and negated; the minimum
    // is returned directly.
    return magnitude == (juce::uint64) int64Max + 1 ? int64Min : -(juce::int64) magnitude;
}
} // namespace

bool isJsonObject (const juce::var& value)
{
    return value.getDynamicObject() != nullptr;
}

const juce::var& memberOf (const juce::var& object, juce::StringRef key)
{
    if (auto* dynamicObject = object.getDynamicObject())
        for (auto& property : dynamicObject->getProperties())
            if (property.name == key)
                return property.value;

    // A static void lets the function return a reference even when nothing is found. A reference
    // to a found member is valid only while the object keeps that member.
    static const juce::var absent;
    return absent;
}

juce::String readString (const juce::var& object, juce::StringRef key)
{
    return textOf (memberOf (object, key));
}

juce::int64 readInt64 (const juce::var& object, juce::StringRef key, juce::int64 fallback)
{
    const auto& value = memberOf (object, key);

    if (value.isInt() || value.isInt64())
        return (juce::int64) value;

    if (value.isDouble())
        return truncateToInt64 ((double) value, fallback);

    if (value.isString())
    {
        auto text = value.toString();

        // Stricter than leadingInteger itself: "1.5" and " 7" give the fallback here, although
        // parsing them would yield 1 and 7.
        if (text.containsOnly ("-0123456789"))
            return leadingInteger (text);
    }

    return fallback;
}

bool readBool (const juce::var& object, juce::StringRef key, bool fallback)
{
    const auto& value = memberOf (object, key);

    if (value.isBool())
        return (bool) value;

    if (value.isInt() || value.isInt64())
        return (juce::int64) value != 0;

    return fallback;
}

bool isMissing (const juce::var& object, juce::StringRef key)
{
    return isAbsent (memberOf (object, key));
}

juce::StringArray readStrings (const juce::var& object, juce::StringRef key)
{
    juce::StringArray result;

    if (auto* elements = memberOf (object, key).getArray())
    {
        result.ensureStorageAllocated (elements->size());

        // An element without a text form is added as "", so positions match those in the JSON
        // array.
        for (auto& element : *elements)
            result.add (textOf (element));
    }

    return result;
}

// Returns the array by value, so callers can loop over the result directly without keeping a
// reference to the parent.
juce::Array<juce::var> readArray (const juce::var& object, juce::StringRef key)
{
    if (auto* elements = memberOf (object, key).getArray())
        return *elements;

    return {};
}

Marketing::Action readAction (const juce::var& value)
{
    return { readString (value, "kind"), readString (value, "slug"), readString (value, "url"),
             readString (value, "label") };
}

bool convertToBool (const juce::var& value)
{
    if (value.isString())
    {
        auto text = value.toString();
        auto trimmed = text.trim();
        // leadingInteger skips leading white space itself, so it takes the untrimmed text; only
        // the word comparisons need trimming. "2x" and " TRUE " are true, "0" and "no" are false.
        return leadingInteger (text) != 0 || trimmed.equalsIgnoreCase ("true") || trimmed.equalsIgnoreCase ("yes");
    }

    if (value.isDouble())
        return (double) value != 0.0;

    if (value.isInt() || value.isInt64() || value.isBool())
        return (juce::int64) value != 0;

    // Reached by objects and arrays, which count as true even when empty, and by void, which is
    // false.
    return value.isObject();
}

juce::int64 convertToInt64 (const juce::var& value)
{
    if (value.isString())
        return leadingInteger (value.toString());

    // NaN becomes 0 here, the same result as for a value with no number in it.
    if (value.isDouble())
        return truncateToInt64 ((double) value, 0);

    if (value.isInt() || value.isInt64() || value.isBool())
        return (juce::int64) value;

    return 0;
}
} // namespace velm
