#pragma once

#include <juce_core/juce_core.h>

#include <string>

namespace velm::test
{
/** A session bus of the test's own, with a GNOME Keyring on it unless asked otherwise
    (secret-service.sh beside this file). While it lives the program's session bus is this
    one, never the user's; the daemons are stopped and the bus variable is put back when it
    goes.
*/
class PrivateSessionBus final
{
public:
    struct Options
    {
        bool keyring = true;

        /** An unlock prompt that nobody ever answers. */
        bool silentPrompter = false;

        /** Larger messages end the sender's connection; 0 for no limit. */
        int messageLimit = 0;
    };

    PrivateSessionBus (const juce::File& folder, Options options);
    ~PrivateSessionBus();

    /** True once the bus (and the keyring, when asked for) answer. */
    bool isRunning() const { return running; }

    /** Locks the keyring's default collection, as a screen lock does. */
    bool lockKeyring() const;

    /** Ends the prompter that never answers: prompts still open count as declined. */
    bool endPrompts() const;

    /** The keyring still holds its name on the bus (a keyring that crashed does not). */
    bool keyringAnswers() const;

private:
    bool runScript (const juce::StringArray& arguments) const;

    juce::File folder;
    bool running = false;
    bool hadAddress = false;
    std::string previousAddress;

    JUCE_DECLARE_NON_COPYABLE (PrivateSessionBus)
};
} // namespace velm::test
