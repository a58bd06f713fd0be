/*
 * Runs a shell script once per request to start, control and stop a private session bus. The
 * constructor remembers the bus variable, starts the bus and points the variable at it; the
 * destructor stops the daemons and puts the variable back. The folder ties the calls together: the
 * address is read from it, and every later request names it again.
 */
#include "PrivateSessionBus.h"

#include "platform/Process.h"

#include <cstdlib>

namespace velm::test
{
namespace
{
constexpr const char* addressVariable = "DBUS_SESSION_BUS_ADDRESS";
}

PrivateSessionBus::PrivateSessionBus (const juce::File& where, Options options) : folder (where)
{
    auto* previous = std::getenv (addressVariable);
    // Unset and empty are kept apart, so that the destructor can remove a variable that was not
    // there before.
    hadAddress = previous != nullptr;
    previousAddress = hadAddress ? previous : "";

    juce::StringArray arguments { "start", folder.getFullPathName() };

    if (! options.keyring)
        arguments.add ("--no-keyring");

    if (options.silentPrompter)
        arguments.add ("--silent-prompter");

    if (options.messageLimit > 0)
        arguments.add ("--message-limit=" + juce::String (options.messageLimit));

    running = runScript (arguments);
    auto address = folder.getChildFile ("address").loadFileAsString();
    // Without a bus of its own the test must not reach the user's.
    setenv (addressVariable, running ? address.toRawUTF8() : "unix:path=/nonexistent", 1);
}

PrivateSessionBus::~PrivateSessionBus()
{
    // Runs even when the start failed, so that daemons from a partial start are asked to stop too;
    // the result is not looked at.
    runScript ({ "stop", folder.getFullPathName() });

    if (hadAddress)
        setenv (addressVariable, previousAddress.c_str(), 1);
    else
        unsetenv (addressVariable);
}

bool PrivateSessionBus::lockKeyring() const
{
    return runScript ({ "lock", folder.getFullPathName() });
}

bool PrivateSessionBus::endPrompts() const
{
    return runScript ({ "end-prompts", folder.getFullPathName() });
}

bool PrivateSessionBus::keyringAnswers() const
{
    return runScript ({ "answers", folder.getFullPathName() });
}

bool PrivateSessionBus::runScript (const juce::StringArray& arguments) const
{
    auto allArguments = arguments;
    // The script's path goes in front of the verb, giving for example `bash <script> lock
    // <folder>`.
    allArguments.insert (0, VELM_SECRET_SERVICE_SCRIPT);
    auto script = platform::SpawnedProcess::start ("bash", allArguments, {});
    // A script that cannot be started, runs longer than 60 seconds or exits with another code than
    // 0 counts as failed.
    return script != nullptr && script->waitForExit (60000) && script->getExitCode() == 0;
}
} // namespace velm::test
