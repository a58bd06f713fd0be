#include "net/JsonText.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <string>

namespace velm
{
namespace
{
bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

void appendUtf8 (std::string& out, juce::uint32 codePoint)
{
    if (codePoint < 0x80)
    {
        out += (char) codePoint;
    }
    else if (codePoint < 0x800)
    {
        out += (char) (0xc0 | (codePoint >> 6));
        out += (char) (0x80 | (codePoint & 0x3f));
    }
    else if (codePoint < 0x10000)
    {
        out += (char) (0xe0 | (codePoint >> 12));
        out += (char) (0x80 | ((codePoint >> 6) & 0x3f));
        out += (char) (0x80 | (codePoint & 0x3f));
    }
    else
    {
        out += (char) (0xf0 | (codePoint >> 18));
        out += (char) (0x80 | ((codePoint >> 12) & 0x3f));
        out += (char) (0x80 | ((codePoint >> 6) & 0x3f));
        out += (char) (0x80 | (codePoint & 0x3f));
    }
}

/** Recursive descent over the UTF-8 bytes; every step checks the end, and the nesting
    depth bounds the recursion.
*/
class Parser final
{
public:
    Parser (const char* begin, const char* endOfText) : position (begin), end (endOfText) {}

    juce::var parseDocument()
    {
        juce::var result;
        skipWhitespace();

        if (! parseValue (result, 0))
            return {};

        skipWhitespace();
        return position == end ? result : juce::var();
    }

private:
    const char* position;
    const char* const end;

    static constexpr juce::uint32 replacementCharacter = 0xfffd;

    void skipWhitespace()
    {
        while (position < end && (*position == ' ' || *position == '\t' || *position == '\n' || *position == '\r'))
            ++position;
    }

    bool consume (char c)
    {
        if (position < end && *position == c)
        {
            ++position;
            return true;
        }

        return false;
    }

    bool consumeWord (const char* word)
    {
        const auto length = std::strlen (word);

        if ((size_t) (end - position) < length || std::memcmp (position, word, length) != 0)
            return false;

        position += length;
        return true;
    }

    bool parseValue (juce::var& out, int depth)
    {
        if (position == end)
            return false;

        switch (*position)
        {
            case '{':
                return parseObject (out, depth + 1);
            case '[':
                return parseArray (out, depth + 1);
            case '"':
            {
                juce::String text;

                if (! parseString (text))
                    return false;

                out = std::move (text);
                return true;
            }
            case 't':
                out = true;
                return consumeWord ("true");
            case 'f':
                out = false;
                return consumeWord ("false");
            case 'n':
                out = juce::var();
                return consumeWord ("null");
            default:
                return parseNumber (out);
        }
    }

    bool parseObject (juce::var& out, int depth)
    {
        if (depth > maxJsonNesting)
            return false;

        ++position;
        auto* object = new juce::DynamicObject();
        juce::var result (object);
        skipWhitespace();

        if (! consume ('}'))
        {
            for (;;)
            {
                skipWhitespace();
                juce::String name;

                if (position == end || *position != '"' || ! parseString (name))
                    return false;

                skipWhitespace();

                if (! consume (':'))
                    return false;

                skipWhitespace();
                juce::var value;

                if (! parseValue (value, depth))
                    return false;

                if (name.isNotEmpty())
                    object->setProperty (name, std::move (value));

                skipWhitespace();

                if (consume (','))
                    continue;

                if (consume ('}'))
                    break;

                return false;
            }
        }

        out = std::move (result);
        return true;
    }

    bool parseArray (juce::var& out, int depth)
    {
        if (depth > maxJsonNesting)
            return false;

        ++position;
        juce::Array<juce::var> elements;
        skipWhitespace();

        if (! consume (']'))
        {
            for (;;)
            {
                skipWhitespace();
                juce::var element;

                if (! parseValue (element, depth))
                    return false;

                elements.add (std::move (element));
                skipWhitespace();

                if (consume (','))
                    continue;

                if (consume (']'))
                    break;

                return false;
            }
        }

        out = std::move (elements);
        return true;
    }

    bool readHex4 (juce::uint32& out)
    {
        if (end - position < 4)
            return false;

        out = 0;

        for (int i = 0; i < 4; ++i)
        {
            auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *position++);

            if (digit < 0)
                return false;

            out = (out << 4) | (juce::uint32) digit;
        }

        return true;
    }

    bool parseUnicodeEscape (std::string& out)
    {
        juce::uint32 unit = 0;

        if (! readHex4 (unit))
            return false;

        if (unit >= 0xd800 && unit < 0xdc00 && end - position >= 6 && position[0] == '\\' && position[1] == 'u')
        {
            auto afterHigh = position;
            position += 2;
            juce::uint32 low = 0;

            if (! readHex4 (low))
                return false;

            if (low >= 0xdc00 && low < 0xe000)
            {
                appendUtf8 (out, 0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00));
                return true;
            }

            position = afterHigh;
        }

        // A lone surrogate or a NUL cannot live in a juce::String.
        if (unit == 0 || (unit >= 0xd800 && unit < 0xe000))
            unit = replacementCharacter;

        appendUtf8 (out, unit);
        return true;
    }

    bool parseString (juce::String& out)
    {
        ++position;
        auto runStart = position;
        std::string decoded;
        bool hasEscapes = false;

        for (;;)
        {
            if (position == end)
                return false;

            const auto c = *position;

            if (c == '"')
                break;

            if (c != '\\')
            {
                ++position;
                continue;
            }

            hasEscapes = true;
            decoded.append (runStart, position);
            ++position;

            if (position == end)
                return false;

            switch (*position++)
            {
                case '"':  decoded += '"'; break;
                case '\\': decoded += '\\'; break;
                case '/':  decoded += '/'; break;
                case 'a':  decoded += '\a'; break;
                case 'b':  decoded += '\b'; break;
                case 'f':  decoded += '\f'; break;
                case 'n':  decoded += '\n'; break;
                case 'r':  decoded += '\r'; break;
                case 't':  decoded += '\t'; break;
                case 'u':
                    if (! parseUnicodeEscape (decoded))
                        return false;
                    break;
                default:
                    return false;
            }

            runStart = position;
        }

        if (hasEscapes)
        {
            decoded.append (runStart, position);
            out = juce::String (juce::CharPointer_UTF8 (decoded.data()),
                                juce::CharPointer_UTF8 (decoded.data() + decoded.size()));
        }
        else
        {
            out = juce::String (juce::CharPointer_UTF8 (runStart), juce::CharPointer_UTF8 (position));
        }

        ++position;
        return true;
    }

    void skipDigits()
    {
        while (position < end && isDigit (*position))
            ++position;
    }

    bool parseNumber (juce::var& out)
    {
        const auto start = position;
        const auto negative = consume ('-');

        if (position == end || ! isDigit (*position))
            return false;

        const auto integerStart = position;

        if (*position == '0')
            ++position;
        else
            skipDigits();

        const auto integerEnd = position;
        bool integral = true;

        if (consume ('.'))
        {
            integral = false;

            if (position == end || ! isDigit (*position))
                return false;

            skipDigits();
        }

        if (position < end && (*position == 'e' || *position == 'E'))
        {
            integral = false;
            ++position;

            if (position < end && (*position == '+' || *position == '-'))
                ++position;

            if (position == end || ! isDigit (*position))
                return false;

            skipDigits();
        }

        if (integral && parseInteger (integerStart, integerEnd, negative, out))
            return true;

        out = toDouble (start, position, integerStart, integerEnd);
        return true;
    }

    /** Integers keep JUCE's types: int while the magnitude is below 2^31, else int64. */
    static bool parseInteger (const char* digits, const char* digitsEnd, bool negative, juce::var& out)
    {
        const auto limit = (juce::uint64) std::numeric_limits<juce::int64>::max() + (negative ? 1u : 0u);
        juce::uint64 magnitude = 0;

        for (auto p = digits; p < digitsEnd; ++p)
        {
            const auto digit = (juce::uint64) (*p - '0');

            if (magnitude > (limit - digit) / 10)
                return false;

            magnitude = magnitude * 10 + digit;
        }

        if (magnitude < ((juce::uint64) 1 << 31))
            out = negative ? -(int) magnitude : (int) magnitude;
        else if (negative)
            out = magnitude == (juce::uint64) std::numeric_limits<juce::int64>::max() + 1
                      ? std::numeric_limits<juce::int64>::min()
                      : -(juce::int64) magnitude;
        else
            out = (juce::int64) magnitude;

        return true;
    }

    /** from_chars is exact and ignores the locale; out of range it leaves the value alone,
        so overflow and underflow are told apart by where the first significant digit sits.
    */
    static double toDouble (const char* start, const char* finish, const char* integerStart, const char* integerEnd)
    {
        double value = 0.0;
        const auto [last, error] = std::from_chars (start, finish, value);
        juce::ignoreUnused (last);

        if (error != std::errc::result_out_of_range)
            return value;

        const auto negative = *start == '-';
        const bool wholePartIsZero = integerEnd - integerStart == 1 && *integerStart == '0';
        juce::int64 scale = wholePartIsZero ? 0 : (juce::int64) (integerEnd - integerStart);

        auto p = integerEnd;

        if (wholePartIsZero && p < finish && *p == '.')
            for (++p; p < finish && *p == '0'; ++p)
                --scale;

        while (p < finish && *p != 'e' && *p != 'E')
            ++p;

        if (p < finish)
        {
            ++p;
            const auto exponentNegative = *p == '-';

            if (*p == '+' || *p == '-')
                ++p;

            juce::int64 exponent = 0;

            for (; p < finish && exponent < 1000000000; ++p)
                exponent = exponent * 10 + (*p - '0');

            scale += exponentNegative ? -exponent : exponent;
        }

        const auto magnitude = scale > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -magnitude : magnitude;
    }
};
} // namespace

juce::var parseJsonText (const juce::String& text)
{
    const auto* begin = text.toRawUTF8();
    return Parser (begin, begin + text.getNumBytesAsUTF8()).parseDocument();
}

juce::var readJsonFile (const juce::File& file)
{
    if (! file.existsAsFile())
        return {};

    return parseJsonText (file.loadFileAsString());
}
} // namespace velm
