/*
 * Makes sure the store's key files exist, running the key script through bash only when one is
 * missing or empty, and checks the folder again afterwards.
 */
#include "tools/store/KeyFiles.h"

#include "platform/Process.h"

#include <juce_core/juce_core.h>

namespace velm::store
{
namespace
{
constexpr int keyToolTimeoutMs = 120000;

bool allPresent (const juce::File& folder)
{
    for (auto* name : { "ca.pem", "server.pem", "server.key", "update.key" })
        if (folder.getChildFile (name).getSize() <= 0)
            return false;

    return true;
}
} // namespace

bool ensureKeys (const std::string& home)
{
    const juce::File folder (home);

    if (allPresent (folder))
        return true;

    auto tool = platform::SpawnedProcess::start ("bash", { VELM_STORE_MAKE_KEYS, folder.getFullPathName() }, {});

    // A tool that does not start, runs past two minutes or exits with an error counts as failure.
    if (tool == nullptr || ! tool->waitForExit (keyToolTimeoutMs) || tool->getExitCode() != 0)
        return false;

    return allPresent (folder);
}
} // namespace velm::store
