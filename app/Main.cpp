/*
 * Claims the per-user socket before the framework starts. If another instance takes the command
 * line, the process ends with 0; otherwise the claim travels through a global into the application
 * object.
 */
#include "app/Application.h"

#include "platform/Folders.h"

namespace
{
// The framework creates the application through a plain function pointer without arguments, so the
// claim waits here until createApplication() moves it out.
std::unique_ptr<velm::platform::SingleInstance> instanceLock;

// The same single string the framework gives to initialise and anotherInstanceStarted.
juce::String joinedCommandLine (int argc, char* argv[])
{
    juce::StringArray parameters;

    for (int i = 1; i < argc; ++i)
    {
        auto parameter = juce::String::fromUTF8 (argv[i]);

        // A parameter such as my file becomes "my file", so its space is not read as a separator.
        if (parameter.containsChar (' ') && ! parameter.isQuotedString())
            parameter = parameter.quoted ('"');

        parameters.add (parameter);
    }

    return parameters.joinIntoString (" ");
}

juce::JUCEApplicationBase* createApplication()
{
    return new velm::Application (std::move (instanceLock));
}
} // namespace

int main (int argc, char* argv[])
{
    using velm::platform::SingleInstance;

    auto socket = velm::platform::runtimeFolder().getChildFile ("instance.sock");

    if (SingleInstance::claim (socket, joinedCommandLine (argc, argv), instanceLock)
        == SingleInstance::Outcome::handedOver)
        return 0;

    juce::JUCEApplicationBase::createInstance = &createApplication;
    return juce::JUCEApplicationBase::main (argc, (const char**) argv);
}
