/*
 * Checks the parameters of a sign-in request and builds the pages and the redirect that belong to
 * it. readAuthorizeRequest comes first: the other functions rely on a request that passed it,
 * above all on its redirect address being a loopback callback. The approval page carries the
 * request along in hidden fields, so the server need not remember it between showing the page and
 * receiving the decision. Text from the request is escaped for HTML in the pages and for URLs in
 * the redirect.
 */
#include "tools/store/AuthorizePage.h"

#include <juce_core/juce_core.h>

#include <cctype>

namespace velm::store
{
namespace
{
constexpr size_t longestState = 512;

// An empty text passes, so callers must check the length themselves.
bool isBase64UrlText (const std::string& text)
{
    for (auto c : text)
        if (! (std::isalnum ((unsigned char) c) || c == '-' || c == '_'))
            return false;

    return true;
}

bool isLoopbackCallback (const std::string& uri)
{
    const std::string prefix = "http://127.0.0.1:";
    const std::string suffix = "/callback";

    // The length test demands at least one character between prefix and suffix, which also keeps
    // the subtraction below from wrapping round.
    if (uri.rfind (prefix, 0) != 0 || uri.size() <= prefix.size() + suffix.size() ||
        uri.compare (uri.size() - suffix.size(), suffix.size(), suffix) != 0)
        return false;

    auto port = uri.substr (prefix.size(), uri.size() - prefix.size() - suffix.size());

    // At most five digits keep std::stoi from overflowing; the ban on a leading zero also rules
    // out port 0.
    if (port.empty() || port.size() > 5 || port[0] == '0')
        return false;

    for (auto c : port)
        if (! std::isdigit ((unsigned char) c))
            return false;

    return std::stoi (port) <= 65535;
}

// Each input character is looked at once, so the "&" of an inserted entity is not escaped again.
// Both kinds of quotes are covered because the result also goes into attribute values.
std::string escapedHtml (const std::string& text)
{
    std::string result;

    for (auto c : text)
    {
        switch (c)
        {
            case '&':
                result += "&amp;";
                break;
            case '<':
                result += "&lt;";
                break;
            case '>':
                result += "&gt;";
                break;
            case '"':
                result += "&quot;";
                break;
            case '\'':
                result += "&#39;";
                break;
            default:
                result += c;
                break;
        }
    }

    return result;
}

// Escapes the value but not the name, which has to be a plain literal.
std::string hiddenField (const char* name, const std::string& value)
{
    return std::string ("<input type=\"hidden\" name=\"") + name + "\" value=\"" + escapedHtml (value) + "\">";
}

// Inserts title and content as they are, since content is markup; callers must escape any request
// text in them first.
std::string page (const std::string& title, const std::string& content)
{
    return "<!doctype html>\n<html lang=\"en\"><head><meta charset=\"utf-8\"><title>" + title +
           " - Orvonic</title><style>"
           "body{margin:0;min-height:100vh;display:flex;align-items:center;justify-content:center;"
           "background:#0A0A0A;color:#F7F3EC;font-family:Archivo,Helvetica,Arial,sans-serif}"
           "main{max-width:420px;padding:32px 28px;border:1px solid rgba(252,168,90,0.22);border-radius:20px;"
           "background:#141210}"
           "h1{margin:0 0 10px;font-size:22px}p{margin:0 0 20px;opacity:0.7;line-height:1.55}"
           "button{font:inherit;padding:10px 18px;border-radius:10px;border:0;margin-right:8px;cursor:pointer}"
           ".go{background:#FCA85A;color:#0A0A0A;font-weight:700}.no{background:#2A2622;color:#F7F3EC}"
           "</style></head><body><main><h1>" +
           title + "</h1>" + content + "</main></body></html>\n";
}
} // namespace

std::optional<AuthorizeRequest> readAuthorizeRequest (const httplib::Request& request)
{
    AuthorizeRequest result { request.get_param_value ("redirect_uri"), request.get_param_value ("code_challenge"),
                              request.get_param_value ("state"), request.get_param_value ("device_name"),
                              request.get_param_value ("scope") };

    if (request.get_param_value ("response_type") != "code" || request.get_param_value ("client_id") != knownClientId ||
        request.get_param_value ("code_challenge_method") != "S256")
        return std::nullopt;

    // An S256 challenge is a SHA-256 hash of 32 bytes in base64url without padding: 256 bits at 6
    // per character make 43.
    if (result.codeChallenge.size() != 43 || ! isBase64UrlText (result.codeChallenge))
        return std::nullopt;

    if (result.state.empty() || result.state.size() > longestState || ! isLoopbackCallback (result.redirectUri))
        return std::nullopt;

    // An empty scope is an ordinary sign-in; the staff scope is the one other choice.
    if (! result.scope.empty() && result.scope != staffScope)
        return std::nullopt;

    return result;
}

std::string approvalPage (const AuthorizeRequest& request)
{
    // Only this copy for the visible text is escaped here. The hidden field below gets the raw
    // name, because hiddenField escapes it, and twice would change the name.
    auto device = escapedHtml (request.deviceName.empty() ? std::string ("this computer") : request.deviceName);
    auto form = "<form method=\"post\" action=\"" + std::string (authorizePath) + "\">" +
                hiddenField ("response_type", "code") + hiddenField ("client_id", knownClientId) +
                hiddenField ("redirect_uri", request.redirectUri) +
                hiddenField ("code_challenge", request.codeChallenge) + hiddenField ("code_challenge_method", "S256") +
                hiddenField ("state", request.state) + hiddenField ("device_name", request.deviceName);
    auto button = [] (const char* kind, const char* decision, const char* text) {
        return std::string ("<button class=\"") + kind + "\" name=\"decision\" value=\"" + decision + "\">" + text +
               "</button>";
    };

    // The scope field is added only here. Without it the posted form would read as an ordinary
    // sign-in and its code would not unlock the console.
    if (request.scope == staffScope)
        return page ("Confirm staff access",
                     "<p>Orvo Velm on " + device +
                         " asks to unlock the staff console for 15 minutes. Every change made there is "
                         "recorded in the activity log.</p>" +
                         form + hiddenField ("scope", request.scope) +
                         button ("go", approveAsStaff, "Confirm as the demo staff member") +
                         button ("no", "decline", "Cancel") + "</form>");

    return page ("Sign in to Orvo Velm",
                 "<p>Orvo Velm on " + device + " asks to use one of the demo accounts.</p>" + form +
                     button ("go", approveAsUser, "Sign in as the demo user") +
                     button ("go", approveAsStaff, "Sign in as the demo staff member") +
                     button ("no", "decline", "Cancel") + "</form>");
}

std::string invalidRequestPage()
{
    return page ("This sign-in link is not valid", "<p>Go back to Orvo Velm and choose Sign in again.</p>");
}

// Appending "?" is right because an accepted redirect address ends in "/callback" and has no
// query. Escaping as a parameter keeps a "&" or "=" in the state from splitting it. A code "abc"
// with the state "x1" gives "/callback?code=abc&state=x1", and the returned state lets the client
// match the answer to its request.
std::string callbackLocation (const AuthorizeRequest& request, const std::string& name, const std::string& value)
{
    auto escaped = [] (const std::string& text) {
        return juce::URL::addEscapeChars (juce::String (text), true).toStdString();
    };

    return request.redirectUri + "?" + name + "=" + escaped (value) + "&state=" + escaped (request.state);
}
} // namespace velm::store
