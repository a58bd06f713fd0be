/*
 * Turns the raw bytes of a browser's request into a verdict, and a verdict into a complete HTTP
 * answer. judgeCallbackRequest cuts the target out of the request line, checks path and state, and
 * only then looks at error and code; firstParameter finds each value and urlDecoded decodes it.
 * The answer then goes to callbackAnswerBytes, which picks the page through pageFor and wraps it
 * in the shared style. Nothing is kept between calls, so each result depends on the arguments
 * alone.
 */
#include "net/CallbackRequest.h"

#include <optional>

namespace velm
{
namespace
{
int hexValue (char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';

    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;

    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;

    return -1;
}

// The decoding a URL's parameters get: "+" is a space, "%XX" a byte.
std::string urlDecoded (const std::string& text)
{
    std::string result;
    result.reserve (text.size());

    for (size_t i = 0; i < text.size(); ++i)
    {
        auto c = text[i];

        if (c == '+')
        {
            result += ' ';
        }
        else if (c == '%' && i + 2 < text.size() && hexValue (text[i + 1]) >= 0 && hexValue (text[i + 2]) >= 0)
        {
            // "%4A" gives 4 * 16 + 10 = 74, the letter J. A cut-off or malformed escape such as
            // "%4" or "%zz" fails the test above and is copied as it stands.
            result += (char) (hexValue (text[i + 1]) * 16 + hexValue (text[i + 2]));
            i += 2;
        }
        else
        {
            result += c;
        }
    }

    return result;
}

// Walks the fields between "&" signs and returns the value of the first whose decoded name
// matches. No such field gives nullopt, while "code" or "code=" gives an empty string, so callers
// can tell absent from empty.
std::optional<std::string> firstParameter (const std::string& query, const std::string& name)
{
    size_t start = 0;

    // An empty query still runs once, on an empty field; after the last field `start` becomes size
    // + 1, which ends the loop.
    while (start <= query.size())
    {
        auto end = query.find ('&', start);

        if (end == std::string::npos)
            end = query.size();

        auto field = query.substr (start, end - start);
        // Splitting comes before decoding, so an encoded "%26" or "%3D" stays part of the value
        // instead of acting as a separator.
        auto equals = field.find ('=');
        auto fieldName = urlDecoded (field.substr (0, equals));

        if (fieldName == name)
            return equals == std::string::npos ? std::string() : urlDecoded (field.substr (equals + 1));

        start = end + 1;
    }

    return std::nullopt;
}

struct Page
{
    int status;
    CallbackPage words;
};

Page pageFor (CallbackAnswer answer, const CallbackPages& pages)
{
    switch (answer)
    {
        case CallbackAnswer::declined:
            return { 200, pages.declined };
        case CallbackAnswer::signedIn:
            return { 200, pages.signedIn };
        case CallbackAnswer::wentWrong:
            return { 200, pages.wentWrong };
        case CallbackAnswer::notFound:
            break;
    }

    return { 404, { "Not found", "Go back to Orvo Velm." } };
}

constexpr const char* pageStyle =
    "html,body{margin:0;height:100%}"
    "body{display:flex;align-items:center;justify-content:center;background:#0A0A0A;color:#F7F3EC;"
    "font-family:Archivo,Helvetica,Arial,sans-serif}"
    ".c{box-sizing:border-box;width:calc(100% - 32px);max-width:420px;padding:32px 28px;"
    "border:1px solid rgba(252,168,90,0.22);border-radius:20px;"
    "background:radial-gradient(circle at top left,rgba(252,168,90,0.12),rgba(252,168,90,0) 55%),"
    "linear-gradient(135deg,#171411,#0E0D0C)}"
    "h1{margin:0 0 10px;font-size:22px;font-weight:800;letter-spacing:-0.01em}"
    "p{margin:0;font-size:14.5px;opacity:0.7;line-height:1.55}"
    ".e{margin:0 0 12px;color:#FCA85A;opacity:1;font-family:\"IBM Plex Mono\",Menlo,Consolas,monospace;"
    "font-size:10.5px;font-weight:600;letter-spacing:0.18em;text-transform:uppercase}";
} // namespace

CallbackVerdict judgeCallbackRequest (const std::string& request, const juce::String& expectedState)
{
    // Without a line end the whole text counts as the request line, so a request cut short is
    // still judged.
    auto line = request.substr (0, request.find ("\r\n"));

    if (line.rfind ("GET ", 0) != 0)
        return {};

    auto targetStart = line.find (' ') + 1;
    auto targetEnd = line.find (' ', targetStart);
    auto target =
        line.substr (targetStart, targetEnd == std::string::npos ? std::string::npos : targetEnd - targetStart);
    target = target.substr (0, target.find ('#'));

    auto mark = target.find ('?');

    if (target.substr (0, mark) != "/callback")
        return {};

    auto query = mark == std::string::npos ? std::string() : target.substr (mark + 1);
    auto state = firstParameter (query, "state");

    // An empty expectedState is refused outright, as "state=" would otherwise match it.
    if (! state.has_value() || expectedState.isEmpty() || *state != expectedState.toStdString())
        return {};

    // The error is looked at before the code, so a request with both is declined; an empty
    // "error=" is passed over.
    if (auto error = firstParameter (query, "error"); error.has_value() && ! error->empty())
        return { CallbackAnswer::declined, {} };

    // A code goes on to the site as text: bytes that are not UTF-8, or a NUL, make none.
    auto code = firstParameter (query, "code");

    if (code.has_value() && ! code->empty() && code->find ('\0') == std::string::npos &&
        juce::CharPointer_UTF8::isValidString (code->data(), (int) code->size()))
        return { CallbackAnswer::signedIn, juce::String::fromUTF8 (code->data(), (int) code->size()) };

    return { CallbackAnswer::wentWrong, {} };
}

CallbackPages CallbackPages::signIn()
{
    // The order follows the members of CallbackPages: declined, signedIn, wentWrong.
    return { { "Sign-in cancelled", "Nothing was connected. You can close this tab." },
             { "You are signed in", "You can close this tab and go back to Orvo Velm." },
             { "Something went wrong", "Go back to Orvo Velm and choose Sign in again." } };
}

std::string callbackAnswerBytes (CallbackAnswer answer, const CallbackPages& pages)
{
    auto page = pageFor (answer, pages);

    // The body is built first because Content-Length needs its size in bytes.
    std::string body =
        "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>Orvo Velm</title><style>";
    body += pageStyle;
    body += "</style></head><body><div class=\"c\"><p class=\"e\">Orvo Velm</p><h1>";
    body += page.words.title;
    body += "</h1><p>";
    body += page.words.message;
    body += "</p></div></body></html>\n";

    std::string head =
        "HTTP/1.1 " + std::to_string (page.status) + (page.status == 200 ? " OK" : " Not Found") + "\r\n";
    head += "Content-Type: text/html; charset=utf-8\r\n";
    head += "Content-Length: " + std::to_string (body.size()) + "\r\n";
    head += "Cache-Control: no-store\r\n";
    head += "Connection: close\r\n\r\n";
    return head + body;
}
} // namespace velm
