/*
 * Turns JSON bytes into juce::var values and answers void for input it refuses. The bytes are
 * prepared first: a file with a UTF-16 mark is decoded through a juce::String, a UTF-8 mark is
 * stepped over, and broken UTF-8 is repaired in a copy. One Parser then moves a single shared
 * cursor from front to back, and its parse methods leave that cursor just behind what they
 * accepted. When parseValue fails, the failure unwinds the whole descent and parseDocument drops
 * what was built so far. Numbers are checked against the grammar first and converted afterwards.
 */
#include "net/JsonText.h"

#include <charconv>
#include <cstring>
#include <limits>
#include <optional>
#include <string>

namespace velm
{
namespace
{
bool isDigit (char c)
{
    return c >= '0' && c <= '9';
}

// Expects a code point of at most 0x10ffff that is not a surrogate; parseUnicodeEscape sees to
// both. The lead byte takes the top bits and each following byte takes six more: 0x20ac becomes e2
// 82 ac.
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

bool isContinuation (unsigned char c)
{
    return (c & 0xc0) == 0x80;
}

// The length of the well-formed UTF-8 sequence at p (RFC 3629: no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0 when there is none.
size_t sequenceLength (const unsigned char* p, const unsigned char* end)
{
    // Reads the lead byte before any length check, so p must be below end.
    const auto lead = *p;
    const auto left = (size_t) (end - p);

    if (lead < 0x80)
        return 1;

    // c0 and c1 are left out because they could only start overlong forms of ASCII. A continuation
    // byte (80 to bf) in lead position falls through to the final return 0.
    if (lead >= 0xc2 && lead <= 0xdf)
        return left >= 2 && isContinuation (p[1]) ? 2 : 0;

    if (lead >= 0xe0 && lead <= 0xef)
    {
        if (left < 3 || ! isContinuation (p[1]) || ! isContinuation (p[2]))
            return 0;

        // After e0, a second byte below a0 would encode something under 0x800, which fits in two
        // bytes. After ed, one above 9f would give d800 to dfff, the surrogates.
        if ((lead == 0xe0 && p[1] < 0xa0) || (lead == 0xed && p[1] > 0x9f))
            return 0;

        return 3;
    }

    if (lead >= 0xf0 && lead <= 0xf4)
    {
        if (left < 4 || ! isContinuation (p[1]) || ! isContinuation (p[2]) || ! isContinuation (p[3]))
            return 0;

        // The same idea for four bytes: f0 needs at least 90 to reach 0x10000, and f4 may go no
        // higher than 8f, which ends at 0x10ffff.
        if ((lead == 0xf0 && p[1] < 0x90) || (lead == 0xf4 && p[1] > 0x8f))
            return 0;

        return 4;
    }

    return 0;
}

/** Text in which every byte that is not part of well-formed UTF-8 became U+FFFD; nothing
    when the text is well formed already. juce::String walks its characters trusting the
    encoding, so text that is not UTF-8 must never reach it.
*/
std::optional<std::string> repairedUtf8 (const char* begin, const char* end)
{
    const auto* p = reinterpret_cast<const unsigned char*> (begin);
    const auto* last = reinterpret_cast<const unsigned char*> (end);
    std::optional<std::string> repaired;

    while (p < last)
    {
        const auto length = sequenceLength (p, last);

        // The copy is made only at the first bad byte and starts with everything accepted before
        // it. Well-formed text therefore costs one scan and no allocation.
        if (length == 0 && ! repaired)
            repaired.emplace (begin, reinterpret_cast<const char*> (p));

        if (length == 0)
        {
            *repaired += "\xef\xbf\xbd";
            // Only one byte is given up, so reading resumes at the very next one. The bytes e2 82
            // 41 become two U+FFFD and then "A"; skipping three bytes would lose the "A".
            ++p;
            continue;
        }

        if (repaired)
            repaired->append (reinterpret_cast<const char*> (p), length);

        p += length;
    }

    return repaired;
}

/** Recursive descent over the UTF-8 bytes; every step checks the end, and the nesting
    depth bounds the recursion.
*/
class Parser final
{
public:
    // Keeps pointers into the caller's bytes and copies nothing, so the buffer must outlive the
    // parser. The bytes must already be well-formed UTF-8, because parseString hands them to
    // juce::String.
    Parser (const char* begin, const char* endOfText) : position (begin), end (endOfText) {}

    juce::var parseDocument()
    {
        juce::var result;
        skipWhitespace();

        if (! parseValue (result, 0))
            return {};

        skipWhitespace();
        // Anything but whitespace after the value voids the whole document, so "1 2" does not read
        // as 1.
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

        // The length is compared first, so that memcmp stays inside the buffer when the text ends
        // in "tru". What follows the word is left to the caller: in "truex" the "x" is refused as
        // trailing text.
        if ((size_t) (end - position) < length || std::memcmp (position, word, length) != 0)
            return false;

        position += length;
        return true;
    }

    // Chooses the method by the first byte alone, so callers skip whitespace beforehand. `depth`
    // counts the containers around this value: a top-level array is parsed at depth 1, the 256th
    // nested one is still accepted and the 257th is refused before it recurses.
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
                // The value is set before the word is checked. That does no harm, since a false
                // return makes parseDocument discard the result.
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
        // The var takes a reference to the new object at once, so the early returns below release
        // it. `object` stays usable only as long as `result` or `out` holds it.
        juce::var result (object);
        skipWhitespace();

        if (! consume ('}'))
        {
            for (;;)
            {
                skipWhitespace();
                juce::String name;

                // parseString steps over the opening quote without looking at it, so the quote is
                // checked here. After a comma this also refuses a closing brace, as in {"a":1,}.
                if (position == end || *position != '"' || ! parseString (name))
                    return false;

                skipWhitespace();

                if (! consume (':'))
                    return false;

                skipWhitespace();
                juce::var value;

                if (! parseValue (value, depth))
                    return false;

                // The value of a nameless member has been parsed by now, so a syntax error inside
                // it still fails the document even though the member is dropped.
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

                // A "]" straight after a comma reaches parseNumber through parseValue and fails
                // there, which is how [1,] is refused.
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
            // The cast to unsigned char keeps bytes from 0x80 up from turning into negative values
            // where char is signed. The cursor has moved past the digit even when it proves
            // invalid, which is harmless because the parse then ends.
            auto digit = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) (unsigned char) *position++);

            if (digit < 0)
                return false;

            out = (out << 4) | (juce::uint32) digit;
        }

        return true;
    }

    // Called with the cursor behind the "u". A character above 0xffff arrives as two escapes, a
    // high and a low surrogate, which are joined here before being written as UTF-8.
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

    // Expects the cursor on the opening quote and leaves it behind the closing one. Stretches
    // without escapes are copied as whole runs, starting at `runStart`. Scanning byte by byte is
    // enough, because in UTF-8 neither a quote nor a backslash can occur inside a longer
    // character.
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
            // Saves the run before the backslash. `runStart` is moved behind the escape further
            // down, so that the escape's own bytes are not copied too.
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
            // Without escapes the text is built straight from the input, and `decoded` stays
            // empty.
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

    // Walks the JSON number grammar and notes whether a fraction or an exponent occurred. Only
    // then is the checked span converted, so the converters can rely on its form.
    bool parseNumber (juce::var& out)
    {
        const auto start = position;
        const auto negative = consume ('-');

        if (position == end || ! isDigit (*position))
            return false;

        const auto integerStart = position;

        // A leading zero ends the whole part. In "012" the number is 0 and the remaining "12"
        // makes the caller fail.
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

        // A whole number beyond int64 makes parseInteger return false without touching `out`, and
        // it is then read as a double.
        if (integral && parseInteger (integerStart, integerEnd, negative, out))
            return true;

        out = toDouble (start, position, integerStart, integerEnd);
        return true;
    }

    /** Integers keep JUCE's types: int while the magnitude is below 2^31, else int64. */
    static bool parseInteger (const char* digits, const char* digitsEnd, bool negative, juce::var& out)
    {
        // The negative side reaches one further: 9223372036854775808 is allowed with a minus sign
        // and refused without one.
        const auto limit = (juce::uint64) std::numeric_limits<juce::int64>::max() + (negative ? 1u : 0u);
        juce::uint64 magnitude = 0;

        for (auto p = digits; p < digitsEnd; ++p)
        {
            const auto digit = (juce::uint64) (*p - '0');

            // Tests magnitude * 10 + digit > limit in a form that cannot overflow. For the
            // positive limit, 922337203685477580 followed by 7 passes, while followed by 8 the
            // bound falls to 922337203685477579 and the number is refused.
            if (magnitude > (limit - digit) / 10)
                return false;

            magnitude = magnitude * 10 + digit;
        }

        // The bound is the same for both signs, so -2147483648 becomes an int64 although an int
        // could hold it. Further down, the lowest int64 is assigned directly because its magnitude
        // has no positive int64 to negate.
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
        // `scale` is the power of ten when the number is written as 0.d... with a nonzero first
        // digit: 1 for "1e400" before its exponent, -2 for "0.001". An out-of-range number lies
        // far from 0 on this scale, so its sign alone tells overflow from underflow.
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
            // Reading *p is within bounds, because parseNumber accepted the exponent only with a
            // digit behind it.
            const auto exponentNegative = *p == '-';

            if (*p == '+' || *p == '-')
                ++p;

            juce::int64 exponent = 0;

            // Stopping at 1000000000 keeps the exponent below 10^10, so a very long run of digits
            // cannot overflow the int64.
            for (; p < finish && exponent < 1000000000; ++p)
                exponent = exponent * 10 + (*p - '0');

            scale += exponentNegative ? -exponent : exponent;
        }

        // "1e400" ends at scale 401 and gives infinity; "0.001e-400" ends at -402 and gives zero.
        // The sign is put back below, so "-1e400" becomes minus infinity.
        const auto magnitude = scale > 0 ? std::numeric_limits<double>::infinity() : 0.0;
        return negative ? -magnitude : magnitude;
    }
};
} // namespace

juce::var parseJsonText (const juce::String& text)
{
    const auto* begin = text.toRawUTF8();
    return parseJsonBytes (begin, text.getNumBytesAsUTF8());
}

juce::var parseJsonBytes (const void* data, size_t size)
{
    const auto* begin = static_cast<const char*> (data);
    const auto* end = begin + size;

    if (size >= 3 && std::memcmp (begin, "\xef\xbb\xbf", 3) == 0)
        begin += 3;

    // `repaired` lives until the return is done, which the parser needs because it points into
    // that text.
    if (auto repaired = repairedUtf8 (begin, end))
        return Parser (repaired->data(), repaired->data() + repaired->size()).parseDocument();

    return Parser (begin, end).parseDocument();
}

juce::var parseJsonBytes (const juce::MemoryBlock& bytes)
{
    return parseJsonBytes (bytes.getData(), bytes.getSize());
}

juce::var readJsonFile (const juce::File& file)
{
    juce::MemoryBlock bytes;

    if (! file.existsAsFile() || ! file.loadFileAsData (bytes))
        return {};

    // A hand-edited file saved as UTF-16 is read as it always was; the program writes UTF-8.
    auto* start = static_cast<const unsigned char*> (bytes.getData());

    // The size test comes first, so an empty or one-byte file is not read past its end. Either
    // byte order of the mark leads to the decoding branch.
    if (bytes.getSize() >= 2 && ((start[0] == 0xff && start[1] == 0xfe) || (start[0] == 0xfe && start[1] == 0xff)))
        return parseJsonText (juce::String::createStringFromData (bytes.getData(), (int) bytes.getSize()));

    return parseJsonBytes (bytes);
}
} // namespace velm
