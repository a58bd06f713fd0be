#pragma once

#include <juce_core/juce_core.h>

namespace velm
{
/** The host a browser connects to for an absolute URL: the text after "://" (further
    slashes skipped) up to the first "/", "?", "#", "\" or ":", in lower case. Empty when
    the URL has no "://", or when that part holds user information ("@"), white space or
    control characters.
*/
juce::String urlHost (const juce::String& url);

/** True when `host` is the site's host or one of its subdomains. */
bool isSiteHost (const juce::String& host);

/** The guard in front of the browser: "https://" links to the site's host or its
    subdomains, and "mailto:" links to exactly one address at the site's domain, with
    no further recipients in the query. Surrounding white space is ignored; white space
    or control characters inside refuse the link.
*/
bool isAllowedLink (const juce::String& url);

/** Opens an allowed link in the default browser; true when the browser was asked.
    A refused link is logged ("links: refused to open " + its first 120 characters).
*/
bool openLink (const juce::String& url);

/** openLink of the URL's full text, its parameters URL-encoded. */
bool openLinkWithParameters (const juce::URL& url);

/** Shows the file or folder at `path`, an absolute path, selected in its folder by the
    desktop's file manager, or opens that folder when no file manager answers. Returns at
    once; the work runs on a thread of its own and its failure is silent.
*/
void revealInExplorer (const juce::String& path);

/** The computer's name as UTF-8 text; empty when the system cannot tell. */
juce::String computerName();
} // namespace velm
