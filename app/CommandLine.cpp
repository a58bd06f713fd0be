#include "app/CommandLine.h"

#include "site/DeepLink.h"

namespace velm
{
void CommandLine::applyStartupOptions (const juce::StringArray& parameters, ui::MainComponent& main)
{
    juce::Component::SafePointer<ui::MainComponent> safeMain (&main);

    for (auto& parameter : parameters)
    {
        if (parameter.startsWith ("--page="))
        {
            main.showPage (ui::pageForName (parameter.fromFirstOccurrenceOf ("=", false, false)));
        }
        else if (parameter.startsWith ("--snapshot="))
        {
            juce::File folder (juce::File::getCurrentWorkingDirectory()
                                   .getChildFile (parameter.fromFirstOccurrenceOf ("=", false, false)));

            juce::Timer::callAfterDelay (snapshotDelayMs, [safeMain, folder]
            {
                if (safeMain != nullptr)
                    safeMain->saveSnapshots (folder);
            });
        }
    }

    for (auto& parameter : parameters)
    {
        auto link = DeepLink::unquote (parameter);

        if (DeepLink::isDeepLink (link))
        {
            juce::Logger::writeToLog ("deep link at start: " + link.substring (0, 120));
            main.openDeepLink (link);
        }
    }
}
} // namespace velm
