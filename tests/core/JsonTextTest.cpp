/*
 * Holds the JSON reader to strict syntax while its values match those of the JUCE reader. Text,
 * raw bytes and files are each tried as input, and refusal is always seen as a void var. Besides
 * plain documents, the tests cover number limits, broken encodings, truncation and deep nesting.
 * Since void is the only failure signal, several tests first assert that a good document is not
 * void, so that a reader refusing everything could not pass.
 */
#include "net/JsonText.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace velm
{
namespace
{
// A depth of 2 gives "[[]]": the innermost array is empty and counts as a level.
juce::String nested (int depth)
{
    return juce::String::repeatedString ("[", depth) + juce::String::repeatedString ("]", depth);
}

// Raw literals keep the backslashes, so the reader under test decodes the escapes, not the C++
// compiler. Entries must also be accepted by the JUCE reader, which supplies the expected values.
const char* const wellFormedDocuments[] = {
    "{}",
    "[]",
    R"({"a": 1, "b": [true, false, null], "c": {"d": "e"}})",
    R"([0, -0, 7, -7, 2147483647, 2147483648, -2147483648, 9223372036854775807, -9223372036854775807])",
    R"([1.5, -0.25, 1e3, 1E-3, 2.5e+10, 123456789.125])",
    R"({"text": "quote \" backslash \\ slash \/ bell \a tab \t line \n return \r feed \f back \b"})",
    R"({"unicode": "caf\u00e9 \u20ac \ud83d\ude00", "raw": "café €"})",
    " \r\n\t{ \"spaced\" : [ 1 , 2 ] } \r\n",
};
} // namespace

// For well-formed text the values must be exactly what the JUCE reader makes, so records
// read from either behave the same.
TEST (JsonTextTest, WellFormedDocumentsGiveTheSameValuesAsJuce)
{
    for (auto* document : wellFormedDocuments)
    {
        SCOPED_TRACE (document);
        auto ours = parseJsonText (document);
        auto reference = juce::JSON::parse (document);
        // Two void results would write the same text, so a shared refusal has to be ruled out
        // before comparing.
        ASSERT_FALSE (ours.isVoid());
        // Compared as text because juce::var compares objects by identity, not by content. Text
        // does not tell int from int64, which is why the types have a test of their own.
        EXPECT_EQ (juce::JSON::toString (ours, true), juce::JSON::toString (reference, true));
    }
}

TEST (JsonTextTest, IntegersKeepJuceTypesAndHugeOnesBecomeDoubles)
{
    // The int range is symmetric here: -2147483647 is an int, but -2147483648 is already an int64.
    // For 64 bits both extremes stay exact, and one past the maximum becomes a double. A whole
    // number written as 3.0 remains a double.
    auto values = parseJsonText ("[2147483647, 2147483648, -2147483647, -2147483648, 9223372036854775807, "
                                 "-9223372036854775808, 9223372036854775808, 123456789012345678901234567890, 3.0]");
    ASSERT_TRUE (values.isArray());

    EXPECT_TRUE (values[0].isInt());
    EXPECT_TRUE (values[1].isInt64());
    EXPECT_TRUE (values[2].isInt());
    EXPECT_TRUE (values[3].isInt64());
    EXPECT_EQ ((juce::int64) values[4], std::numeric_limits<juce::int64>::max());
    EXPECT_EQ ((juce::int64) values[5], std::numeric_limits<juce::int64>::min());
    EXPECT_TRUE (values[6].isDouble());
    EXPECT_DOUBLE_EQ ((double) values[6], 9223372036854775808.0);
    EXPECT_TRUE (values[7].isDouble());
    EXPECT_DOUBLE_EQ ((double) values[7], 1.2345678901234568e29);
    EXPECT_TRUE (values[8].isDouble());
}

TEST (JsonTextTest, OutOfRangeDoublesOverflowToInfinityAndUnderflowToZero)
{
    // The fifth number has an exponent too long for a 64-bit integer, so reading the exponent must
    // not wrap round. The last has no exponent at all: 1 followed by 400 zeros exceeds the largest
    // double, about 1.8e308.
    auto values = parseJsonText ("[1e999, -1e999, 1e-999, 0.0000000001e-999, 12345e99999999999999999999, "
                                 "1" + juce::String::repeatedString ("0", 400) + "]");
    ASSERT_TRUE (values.isArray());

    EXPECT_EQ ((double) values[0], std::numeric_limits<double>::infinity());
    EXPECT_EQ ((double) values[1], -std::numeric_limits<double>::infinity());
    EXPECT_EQ ((double) values[2], 0.0);
    EXPECT_EQ ((double) values[3], 0.0);
    EXPECT_EQ ((double) values[4], std::numeric_limits<double>::infinity());
    EXPECT_EQ ((double) values[5], std::numeric_limits<double>::infinity());
}

TEST (JsonTextTest, EscapesDecodeAndUnrepresentableCodePointsAreReplaced)
{
    // A surrogate pair joins into one code point, here 0x1f600. In the second string the escape
    // ends after four digits, so the final b is ordinary text. A zero character is replaced
    // because juce::String would end there and lose the y.
    auto value = parseJsonText (R"(["\ud83d\ude00", "a\ud83db", "\udc00", "x\u0000y", "\u00e9"])");
    ASSERT_TRUE (value.isArray());

    EXPECT_EQ (value[0].toString(), juce::String::charToString ((juce::juce_wchar) 0x1f600));
    EXPECT_EQ (value[1].toString(), "a" + juce::String::charToString ((juce::juce_wchar) 0xfffd) + "b");
    EXPECT_EQ (value[2].toString(), juce::String::charToString ((juce::juce_wchar) 0xfffd));
    EXPECT_EQ (value[3].toString(), "x" + juce::String::charToString ((juce::juce_wchar) 0xfffd) + "y");
    EXPECT_EQ (value[4].toString(), juce::String::charToString ((juce::juce_wchar) 0xe9));
}

// Text read from files and notes need not be UTF-8; juce::String trusts its encoding, so a
// stray byte left in a value would later send its character walks off the end.
TEST (JsonTextTest, BytesThatAreNotUtf8ReadAsReplacementCharacters)
{
    const auto replacement = juce::String::charToString ((juce::juce_wchar) 0xfffd);

    struct Case
    {
        const char* what;
        const char* bytes;
        juce::String expected;
    };

    // Invalid sequences give one replacement for each byte, so the three bytes of an encoded
    // surrogate give three. The overlong form would otherwise decode to a slash, and the last bad
    // sequence to 0x110000, just past the Unicode limit.
    const Case cases[] = {
        { "stray continuation bytes", "6\xae\xa0.4", "6" + replacement + replacement + ".4" },
        { "cut-off sequence", "caf\xc3", "caf" + replacement },
        { "overlong slash", "\xc0\xaf", replacement + replacement },
        { "encoded surrogate", "\xed\xa0\x80", replacement + replacement + replacement },
        { "above the last code point", "\xf4\x90\x80\x80", replacement + replacement + replacement + replacement },
        { "well formed", "caf\xc3\xa9 \xf0\x9f\x98\x80", juce::String::fromUTF8 ("caf\xc3\xa9 \xf0\x9f\x98\x80") },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // The closing quote follows the bytes directly, so the cut-off sequence must not swallow
        // it as its missing second byte.
        auto document = std::string ("{\"version\": \"") + c.bytes + "\"}";
        auto value = parseJsonBytes (document.data(), document.size())["version"].toString();

        EXPECT_EQ (value, c.expected);
        EXPECT_TRUE (juce::CharPointer_UTF8::isValidString (value.toRawUTF8(), (int) value.getNumBytesAsUTF8()));

        // Splitting and rejoining walks through every character, so an equal result shows that the
        // walk stopped at the true end.
        juce::StringArray parts;
        parts.addTokens (value, ".", "");
        EXPECT_EQ (parts.joinIntoString ("."), value);
    }

    // Replacement only rescues text inside strings; outside them a bad byte is a syntax error. A
    // leading byte order mark is skipped: the 11 bytes are 3 for the mark and 8 for the object.
    EXPECT_TRUE (parseJsonBytes ("\xff{}", 3).isVoid());
    EXPECT_EQ (parseJsonBytes ("\xef\xbb\xbf{\"a\": 1}", 11)["a"], juce::var (1));
}

TEST (JsonTextTest, EmptyNamesAreSkippedAndLaterDuplicatesWin)
{
    auto value = parseJsonText (R"({"": 1, "a": 1, "a": 2})");
    ASSERT_NE (value.getDynamicObject(), nullptr);
    EXPECT_EQ (value.getDynamicObject()->getProperties().size(), 1);
    EXPECT_EQ ((int) value["a"], 2);
}

TEST (JsonTextTest, AnyValueMayStandAtTheTop)
{
    EXPECT_EQ (parseJsonText ("\"text\"").toString(), "text");
    EXPECT_EQ ((int) parseJsonText (" 12 "), 12);
    EXPECT_TRUE (parseJsonText ("true").isBool());
    // A top-level null is valid but reads the same as a refusal, so callers cannot tell the two
    // apart by the result.
    EXPECT_TRUE (parseJsonText ("null").isVoid());
}

TEST (JsonTextTest, MalformedTextGivesVoid)
{
    // Apart from cut-off input, these include leniencies to keep out: trailing commas, bare or
    // single-quoted names, leading zeros, a plus sign, and anything but whitespace after the first
    // complete value.
    const char* const malformed[] = {
        "",           " ",        "{",           "}",          "[1,]",       "[,1]",      "{\"a\"}",
        "{\"a\":}",   "{a: 1}",   "{'a': 1}",    "['x']",      "[01]",       "[1.]",      "[.5]",
        "[+1]",       "[-]",      "[1e]",        "[1e+]",      "[NaN]",      "[Infinity]", "[tru]",
        "[nul]",      "[\"\\x\"]", "[\"\\u12\"]", "[\"\\u12g4\"]", "{} {}",    "[1] x",     "[1]]",
        "\"open",     "[\"a\" \"b\"]", "{\"a\": 1 \"b\": 2}",
    };

    for (auto* text : malformed)
    {
        SCOPED_TRACE (text);
        EXPECT_TRUE (parseJsonText (text).isVoid());
    }
}

TEST (JsonTextTest, EveryTruncationOfADocumentIsRefused)
{
    const juce::String document (R"({"a": [1, -2.5e3, "x\u00e9\"y"], "b": {"c": true, "d": null, "e": false}})");
    ASSERT_FALSE (parseJsonText (document).isVoid());

    // This holds because the document is an object, complete only at its last brace; a bare 12 cut
    // to 1 would still parse. The cuts also land inside an escape, an exponent and the literals.
    for (int length = 0; length < document.length(); ++length)
    {
        SCOPED_TRACE (document.substring (0, length).toStdString());
        EXPECT_TRUE (parseJsonText (document.substring (0, length)).isVoid());
    }
}

TEST (JsonTextTest, NestingIsLimitedWithoutExhaustingTheStack)
{
    // The limit is inclusive: maxJsonNesting levels are read and one more is refused. The unclosed
    // inputs below would be void anyway; what they check is that the reader returns at all instead
    // of recursing 200000 levels.
    EXPECT_TRUE (parseJsonText (nested (maxJsonNesting)).isArray());
    EXPECT_TRUE (parseJsonText (nested (maxJsonNesting + 1)).isVoid());
    EXPECT_TRUE (parseJsonText (juce::String::repeatedString ("[", 200000)).isVoid());
    EXPECT_TRUE (parseJsonText (juce::String::repeatedString ("{\"a\":", 200000)).isVoid());
}

TEST (JsonTextTest, ReadsBackWhatTheJuceWriterWrites)
{
    auto* object = new juce::DynamicObject();
    // The var shares ownership of the object through its reference count, so the raw pointer stays
    // valid while original lives.
    juce::var original (object);
    object->setProperty ("controls", juce::String ("bell\a tab\t cr\r nl\n ") + juce::String::charToString (1));
    object->setProperty ("wide", juce::String::charToString ((juce::juce_wchar) 0x1f3b9) + "\xc3\xa9");
    object->setProperty ("numbers", juce::Array<juce::var> { 1, (juce::int64) 1 << 40, 0.1, -3.75 });

    // Both the compact and the multi-line layout of the writer must read back.
    for (auto oneLine : { true, false })
    {
        auto text = juce::JSON::toString (original, oneLine, 15);
        auto back = parseJsonText (text);
        EXPECT_EQ (juce::JSON::toString (back, true, 15), juce::JSON::toString (original, true, 15));
    }
}

TEST (JsonTextTest, FilesThatAreMissingFoldersOrDamagedReadAsVoid)
{
    test::TempHome home;
    auto folder = home.folder();

    EXPECT_TRUE (readJsonFile (folder.getChildFile ("missing.json")).isVoid());
    EXPECT_TRUE (readJsonFile (folder).isVoid());

    auto truncated = folder.getChildFile ("truncated.json");
    // The write is asserted because a file that failed to appear would also read as void, and the
    // check would pass for the wrong reason.
    ASSERT_TRUE (truncated.replaceWithText ("{\"products\": [{\"slug\": \"a\""));
    EXPECT_TRUE (readJsonFile (truncated).isVoid());

    auto binary = folder.getChildFile ("binary.json");
    // The outer bytes are braces, so the refusal has to come from what lies between them.
    const unsigned char bytes[] = { 0x7b, 0xff, 0xfe, 0x00, 0x22, 0xc3, 0x28, 0x80, 0x7d };
    ASSERT_TRUE (binary.replaceWithData (bytes, sizeof (bytes)));
    EXPECT_TRUE (readJsonFile (binary).isVoid());

    // Shows that the void results above come from the files and not from a reader that never
    // succeeds.
    auto good = folder.getChildFile ("good.json");
    ASSERT_TRUE (good.replaceWithText ("{\"a\": 1}"));
    EXPECT_EQ ((int) readJsonFile (good)["a"], 1);
}
} // namespace velm
