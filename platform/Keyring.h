#pragma once

#include <juce_core/juce_core.h>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace velm::platform
{
/** The desktop's keyring (GNOME Keyring, KWallet, KeePassXC), reached through the
    freedesktop Secret Service on the session bus with libsecret. Items live in the
    service's default collection and are found by their attributes.

    A keyring may be locked and ask its user to unlock it, which can take any time or never
    end, so every call waits at most its wait and then counts as failed. A call that ran out
    of time is left to finish by itself (cancelling an open unlock prompt is what some
    keyrings handle worst); until it has, further calls fail at once rather than stacking
    prompts. One thread of its own does all the talking; calls may come from any thread.
*/
class Keyring final
{
public:
    using Attributes = std::vector<std::pair<juce::String, juce::String>>;

    /** A keyring when a Secret Service answers on the session bus within `connectWaitMs`
        and has a default collection; null otherwise. Later calls wait `answerWaitMs` each.
    */
    static std::unique_ptr<Keyring> connect (int connectWaitMs, int answerWaitMs);

    /** Waits at most the answer wait for a call still running, then leaves it behind. */
    ~Keyring();

    /** Puts `secret` into the default collection under `attributes`, replacing the item
        that has them. False when the keyring did not take it: locked and not unlocked,
        refused, or no answer in time.
    */
    bool store (const Attributes& attributes, const juce::String& label, const juce::MemoryBlock& secret);

    /** The secret of the item with `attributes`; nothing when there is none, or when it
        could not be read (locked and not unlocked, no answer in time).
    */
    std::optional<juce::MemoryBlock> lookup (const Attributes& attributes);

    /** True while the default collection is locked, so that using it would ask the user
        to unlock it; also when that cannot be learnt in time.
    */
    bool isLocked();

    /** Deletes every item with `attributes`, locked ones too (after unlocking them). True
        when none is left.
    */
    bool remove (const Attributes& attributes);

private:
    class Worker;

    Keyring (std::unique_ptr<Worker> worker, int answerWaitMs);

    std::unique_ptr<Worker> worker;
    int answerWaitMs;

    // No leak detector: the secret store keeps its keyring in a static for the whole run.
    JUCE_DECLARE_NON_COPYABLE (Keyring)
};
} // namespace velm::platform
