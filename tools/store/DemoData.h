#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace velm::store::demo
{
/** The demo store's catalogue as "/manifest" answers it: one product in every state the
    client knows (released, free to the public, free with an account, paid, owned,
    subscribed, pre-order, coming soon, beta), signed with the build's publisher id.

    `origin` prefixes the site's addresses. Builds are listed under "platforms" for the
    "linux" key only, when that is the platform asked for. A build's "size_bytes" and
    "sha256" describe the file of its "filename" in `installers` when that file exists.
*/
juce::var catalogue (const std::string& origin, const std::string& platform, bool includeComingSoon,
                     const juce::File& installers);

/** The answer of "/ping". */
juce::var ping();
} // namespace velm::store::demo
