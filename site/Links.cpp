/*
 * Decides which links may leave the program and passes the accepted ones to the desktop. openLink
 * asks isAllowedLink, which gives mail links to isAllowedMailLink and compares the host of https
 * links with site::siteHost(). If that host is empty, both kinds are refused. Revealing a path and
 * reading the computer's name are handed to the platform layer.
 */
#include "site/Links.h"

#include "site/LogText.h"
#include "site/SiteConstants.h"
#include "platform/Desktop.h"
#include "platform/FileManager.h"
#include "platform/HostName.h"

namespace velm
{
namespace
{
constexpr int loggedLinkLength = 120;

bool isWhitespaceOrControl (juce::juce_wchar c)
{
    // The range 0x80 to 0x9f holds the C1 control characters.
    return c < 0x20 || c == 0x7f || (c >= 0x80 && c <= 0x9f) || juce::CharacterFunctions::isWhitespace (c);
}

bool hasWhitespaceOrControl (const juce::String& text)
{
    for (auto p = text.getCharPointer(); ! p.isEmpty();)
        if (isWhitespaceOrControl (p.getAndAdvance()))
            return true;

    return false;
}

// Mail programs decode %XX before they read the addresses, so the checks look at decoded text.
juce::String percentDecoded (const juce::String& text)
{
    auto* bytes = text.toRawUTF8();
    auto size = text.getNumBytesAsUTF8();
    juce::MemoryOutputStream out;

    for (size_t i = 0; i < size; ++i)
    {
        // Two more bytes are needed, so "%4" at the end stays as it is. "%40" gives 4 * 16 + 0 =
        // 64, the "@". Decoding is done once: "%2540" becomes "%40".
        if (bytes[i] == '%' && i + 2 < size)
        {
            auto high = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) bytes[i + 1]);
            auto low = juce::CharacterFunctions::getHexDigitValue ((juce::juce_wchar) bytes[i + 2]);

            if (high >= 0 && low >= 0)
            {
                out.writeByte ((char) (high * 16 + low));
                i += 2;
                continue;
            }
        }

        out.writeByte (bytes[i]);
    }

    return juce::String::fromUTF8 (static_cast<const char*> (out.getData()), (int) out.getDataSize());
}

bool isAllowedMailLink (const juce::String& afterScheme)
{
    // The split comes before decoding, so an encoded "?" counts as part of the address.
    auto address = percentDecoded (afterScheme.upToFirstOccurrenceOf ("?", false, false));
    auto query = afterScheme.fromFirstOccurrenceOf ("?", false, false);

    if (site::siteHost().isEmpty() || hasWhitespaceOrControl (address) || address.containsAnyOf (",;"))
        return false;

    // Together with the suffix test below this requires exactly one "@". The mail domain must be
    // the site's host itself, not a subdomain.
    if (address.indexOfChar ('@') != address.lastIndexOfChar ('@'))
        return false;

    if (! address.endsWithIgnoreCase ("@" + site::siteHost()))
        return false;

    for (auto& field : juce::StringArray::fromTokens (query, "&", ""))
    {
        // Names are decoded before the comparison, so "%63c" is recognised as "cc".
        auto name = percentDecoded (field.upToFirstOccurrenceOf ("=", false, false)).trim();

        if (name.equalsIgnoreCase ("to") || name.equalsIgnoreCase ("cc") || name.equalsIgnoreCase ("bcc"))
            return false;
    }

    return true;
}
} // namespace

juce::String urlHost (const juce::String& url)
{
    auto schemeEnd = url.indexOf ("://");

    if (schemeEnd < 0)
        return {};

    auto rest = url.substring (schemeEnd + 3);
    int start = 0;

    while (start < rest.length() && (rest[start] == '/' || rest[start] == '\\'))
        ++start;

    rest = rest.substring (start);
    auto end = rest.indexOfAnyOf ("/?#\\");
    auto authority = end < 0 ? rest : rest.substring (0, end);

    // Text before an "@" is user information, not the host a browser connects to, so such an
    // authority gives no host.
    if (authority.containsChar ('@') || hasWhitespaceOrControl (authority))
        return {};

    return authority.upToFirstOccurrenceOf (":", false, false).toLowerCase();
}

bool isSiteHost (const juce::String& host)
{
    auto& site = site::siteHost();

    if (site.isEmpty() || host.isEmpty())
        return false;

    // The added dot lets "shop.example.com" match "example.com" while "myexample.com" does not.
    // The comparison is case-sensitive, so `host` must be in lower case, as urlHost returns it.
    return host == site || host.endsWith ("." + site);
}

bool isAllowedLink (const juce::String& url)
{
    auto link = url.trim();

    if (link.isEmpty() || hasWhitespaceOrControl (link))
        return false;

    if (link.startsWithIgnoreCase ("mailto:"))
        return isAllowedMailLink (link.fromFirstOccurrenceOf (":", false, false));

    if (link.startsWithIgnoreCase ("https://"))
        return isSiteHost (urlHost (link));

    return false;
}

bool openLink (const juce::String& url)
{
    // Trimmed as in isAllowedLink, so the text opened is the text that was checked.
    if (isAllowedLink (url))
        return platform::openWithDesktop (url.trim());

    juce::Logger::writeToLog ("links: refused to open " + oneLogLine (url.substring (0, loggedLinkLength)));
    return false;
}

bool openLinkWithParameters (const juce::URL& url)
{
    return openLink (url.toString (true));
}

void revealInExplorer (const juce::String& path)
{
    if (! juce::File::isAbsolutePath (path))
        return;

    platform::showInFileManagerInBackground (juce::File (path).getFullPathName());
}

juce::String computerName()
{
    return platform::hostName();
}
} // namespace velm
