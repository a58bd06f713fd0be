/*
 * Pins how JSON members of the wrong type, out of range or absent turn into C++ values. Tables of
 * JSON source text are wrapped by withMember into a one-member object, parsed by JUCE and handed
 * to a reader. The read functions are strict and return the caller's fallback, or empty text, for
 * what they refuse. The convert functions take a value from memberOf and follow JUCE's looser
 * conversions instead, so the same text may give different results in the two families.
 */
#include "model/ReadingRules.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>

namespace velm
{
namespace
{
/** An object with one member "v" written as the given JSON value text. */
juce::var withMember (const juce::String& valueText)
{
    // The text is pasted in unquoted, so a case meant as a JSON string must carry its own escaped
    // quotes: 42 is a number and "\"42\"" is text.
    return juce::JSON::parse ("{\"v\": " + valueText + "}");
}

struct Int64Case
{
    // JSON source for the value of "v", not a member name.
    const char* member;
    juce::int64 expected;
};

struct BoolCase
{
    const char* member;
    bool expected;
};

struct StringCase
{
    const char* member;
    const char* expected;
};
} // namespace

TEST (ReadingRulesTest, ReadInt64FollowsTheNumberAndDigitStringRules)
{
    // No row expects -7 as a parsed result, so getting it proves that the fallback was used.
    constexpr juce::int64 fallback = -7;
    // 9007199254740993 is 2^53 + 1, which a double cannot hold, so this row fails if integers pass
    // through floating point. Fractions are cut towards zero, and numbers beyond 64 bits stop at
    // the nearest limit. In strings, "12-3" gives 12 because reading ends at the hyphen, and an
    // empty string gives 0 rather than the fallback, while a letter, space or dot rejects the
    // whole text.
    const Int64Case cases[] = {
        { "42", 42 },
        { "-42", -42 },
        { "9007199254740993", 9007199254740993 },
        { "12.9", 12 },
        { "-12.9", -12 },
        { "1e300", std::numeric_limits<juce::int64>::max() },
        { "-1e300", std::numeric_limits<juce::int64>::min() },
        { "\"1024\"", 1024 },
        { "\"\"", 0 },
        { "\"12-3\"", 12 },
        { "\"-5\"", -5 },
        { "\"-\"", 0 },
        { "\"99999999999999999999999\"", std::numeric_limits<juce::int64>::max() },
        { "\"-9223372036854775808\"", std::numeric_limits<juce::int64>::min() },
        { "\"-99999999999999999999999\"", std::numeric_limits<juce::int64>::min() },
        { "\"12a\"", fallback },
        { "\" 12\"", fallback },
        { "\"1.5\"", fallback },
        { "true", fallback },
        { "false", fallback },
        { "null", fallback },
        { "[1]", fallback },
        { "{\"a\": 1}", fallback },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.member);
        EXPECT_EQ (readInt64 (withMember (c.member), "v", fallback), c.expected);
    }

    EXPECT_EQ (readInt64 (withMember ("1"), "absent", fallback), fallback);
}

// 4294967296 is 2^32, whose low 32 bits are zero, so it would read as false if it were narrowed to
// int. Doubles are refused even when whole, such as 1.0.
TEST (ReadingRulesTest, ReadBoolTakesBooleansAndIntegersOnly)
{
    // No value: the member falls back to the default, whichever it is.
    const struct
    {
        const char* member;
        std::optional<bool> value;
    } cases[] = {
        { "true", true },       { "false", false },       { "1", true },         { "0", false },
        { "-3", true },         { "4294967296", true },   { "0.0", {} },         { "1.0", {} },
        { "\"true\"", {} },     { "\"1\"", {} },          { "\"no\"", {} },      { "null", {} },
        { "[1]", {} },          { "{\"a\": true}", {} },
    };

    for (auto& c : cases)
    {
        // Both defaults are needed: with true alone, a reader that wrongly accepted 1.0 would give
        // the same answer as one that fell back.
        for (auto fallback : { false, true })
        {
            SCOPED_TRACE (juce::String (c.member) + (fallback ? " / fallback true" : " / fallback false"));
            EXPECT_EQ (readBool (withMember (c.member), "v", fallback), c.value.value_or (fallback));
        }
    }
}

TEST (ReadingRulesTest, ReadStringGivesTextFormsAndEmptyForAbsentOrNested)
{
    // Strings keep their spaces and leading zeros, as with "0042". Booleans become "1" and "0",
    // JUCE's text form, not the words true and false.
    const StringCase cases[] = {
        { "\"plain\"", "plain" },
        { "\"  spaced  \"", "  spaced  " },
        { "\"0042\"", "0042" },
        { "42", "42" },
        { "-7", "-7" },
        { "9007199254740993", "9007199254740993" },
        { "49.5", "49.5" },
        { "true", "1" },
        { "false", "0" },
        { "null", "" },
        { "[\"a\"]", "" },
        { "{\"a\": \"b\"}", "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.member);
        EXPECT_EQ (readString (withMember (c.member), "v"), juce::String (c.expected));
    }

    EXPECT_EQ (readString (withMember ("\"x\""), "V"), "") << "member names are case-sensitive";
}

TEST (ReadingRulesTest, IsMissingOnlyForAbsentVoidAndUndefined)
{
    EXPECT_TRUE (isMissing (withMember ("1"), "other"));
    EXPECT_TRUE (isMissing (withMember ("null"), "v"));

    // JSON has no way to write undefined, so the object is built by hand. The var shares ownership
    // of the object, so the raw pointer stays valid and a property set through it is visible in
    // the var.
    auto* object = new juce::DynamicObject();
    juce::var undefinedMember (object);
    object->setProperty ("v", juce::var::undefined());
    EXPECT_TRUE (isMissing (undefinedMember, "v"));

    // Presence does not depend on the value: false, zero and empty text or containers all count as
    // there.
    for (auto* present : { "false", "0", "\"\"", "[]", "{}" })
    {
        SCOPED_TRACE (present);
        EXPECT_FALSE (isMissing (withMember (present), "v"));
    }
}

TEST (ReadingRulesTest, ArraysReadInOrderAndAnythingElseReadsEmpty)
{
    auto strings = readStrings (withMember ("[\"a\", 2, true, null, [1], \"z\"]"), "v");
    // Null and the nested array become empty strings instead of being dropped, so six elements
    // give six strings and positions still match the source.
    EXPECT_EQ (strings, juce::StringArray ({ "a", "2", "1", "", "", "z" }));

    auto elements = readArray (withMember ("[{\"k\": 1}, 2, \"three\"]"), "v");
    ASSERT_EQ (elements.size(), 3);
    EXPECT_EQ ((int) elements[0]["k"], 1);
    EXPECT_EQ (elements[2].toString(), "three");

    // The text "a,b" is not split at the comma, and an object with a numeric key is not taken for
    // a list.
    for (auto* notAnArray : { "\"a,b\"", "{\"0\": \"a\"}", "null", "7" })
    {
        SCOPED_TRACE (notAnArray);
        EXPECT_TRUE (readStrings (withMember (notAnArray), "v").isEmpty());
        EXPECT_TRUE (readArray (withMember (notAnArray), "v").isEmpty());
    }
}

// Arrays are "objects" to juce::var; to the readers they must not be.
TEST (ReadingRulesTest, NonObjectsReadEveryMemberAsAbsent)
{
    // The array holds an object that does have "v", and the string equals the member name, so
    // neither looking inside elements nor matching text may count as finding the member.
    const juce::var values[] = { juce::JSON::parse ("[{\"v\": \"x\"}]"), juce::var ("v"), juce::var (3),
                                 juce::var(), juce::var (true) };

    for (auto& value : values)
    {
        SCOPED_TRACE (juce::JSON::toString (value, true).toStdString());
        EXPECT_EQ (readString (value, "v"), "");
        // The fallbacks 5 and true differ from the zero and false that a plain conversion of an
        // empty value would give.
        EXPECT_EQ (readInt64 (value, "v", 5), 5);
        EXPECT_TRUE (readBool (value, "v", true));
        EXPECT_TRUE (isMissing (value, "v"));
        EXPECT_TRUE (readStrings (value, "v").isEmpty());
        EXPECT_FALSE (isJsonObject (value));
    }
}

TEST (ReadingRulesTest, ReadActionReadsFourStringsOfAnObjectOnly)
{
    // The url is a bare number, which shows that fields go through the same text conversion as
    // readString.
    auto action = readAction (juce::JSON::parse (R"({"kind": "open", "slug": "wave", "url": 5, "label": "See it"})"));
    EXPECT_EQ (action.kind, "open");
    EXPECT_EQ (action.slug, "wave");
    EXPECT_EQ (action.url, "5");
    EXPECT_EQ (action.label, "See it");

    // An action wrapped in an array is not unwrapped; it gives four empty fields like the other
    // non-objects.
    for (auto& notAnObject : { juce::JSON::parse (R"([{"kind": "open"}])"), juce::var ("open"), juce::var() })
    {
        auto empty = readAction (notAnObject);
        EXPECT_TRUE (empty.kind.isEmpty() && empty.slug.isEmpty() && empty.url.isEmpty() && empty.label.isEmpty());
    }
}

TEST (ReadingRulesTest, LibraryConversionsFollowJuceWithoutOverflow)
{
    // Unlike readBool, this conversion takes 0.5 and the words yes and true in any case with
    // spaces around them. The last row is -2^63, whose low 32 bits are zero, so narrowing it to
    // int would wrongly give false.
    const BoolCase bools[] = {
        { "true", true },      { "1", true },         { "0", false },        { "0.5", true },
        { "0.0", false },      { "\"yes\"", true },   { "\" TRUE \"", true }, { "\"1\"", true },
        { "\"no\"", false },   { "\"0\"", false },    { "\"\"", false },      { "null", false },
        { "{}", true },        { "[]", true },        { "\"-9223372036854775808\"", true },
    };

    for (auto& c : bools)
    {
        SCOPED_TRACE (c.member);
        EXPECT_EQ (convertToBool (memberOf (withMember (c.member), "v")), c.expected);
    }

    // Here " 42x" gives 42, although readInt64 refuses both a leading space and a trailing letter.
    // Values with no numeric form, such as null or an array, give 0.
    const Int64Case numbers[] = {
        { "1767225600", 1767225600 }, { "17.9", 17 },  { "true", 1 },     { "\" 42x\"", 42 },
        { "\"-12\"", -12 },           { "null", 0 },   { "[5]", 0 },      { "1e300", std::numeric_limits<juce::int64>::max() },
        { "\"99999999999999999999\"", std::numeric_limits<juce::int64>::max() },
    };

    for (auto& c : numbers)
    {
        SCOPED_TRACE (c.member);
        EXPECT_EQ (convertToInt64 (memberOf (withMember (c.member), "v")), c.expected);
    }

    // An absent member must still yield a value that converts to false and 0, so callers can chain
    // memberOf without checking first.
    EXPECT_FALSE (convertToBool (memberOf (withMember ("1"), "absent")));
    EXPECT_EQ (convertToInt64 (memberOf (withMember ("1"), "absent")), 0);
}
} // namespace velm
