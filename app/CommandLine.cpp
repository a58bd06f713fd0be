#include "app/CommandLine.h"

#include "site/DeepLink.h"
#include "ui/admin/StaffHandOver.h"

namespace velm
{
namespace
{
// "--page=admin" is the staff console's to open: for a staff account only, offering the
// unlock while it is locked. For anyone else the option does nothing.
void handOverToStaffConsole (const juce::StringArray& parameters, AppState& state, ui::MainComponent& main)
{
    if (parameters.contains ("--page=admin"))
        ui::handOverToStaffConsole (state, main, [&main] { main.showPage (ui::Page::Admin); });
}
} // namespace

void CommandLine::applyStartupOptions (const juce::StringArray& parameters, AppState& state, ui::MainComponent& main)
{
    juce::Component::SafePointer<ui::MainComponent> safeMain (&main);

    for (auto& parameter : parameters)
    {
        if (parameter.startsWith ("--page="))
        {
            // The staff console is the hand-over's to open, once the account is known.
            auto page = ui::pageForName (parameter.fromFirstOccurrenceOf ("=", false, false));

            if (page != ui::Page::Admin)
                main.showPage (page);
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

    handOverToStaffConsole (parameters, state, main);
}
} // namespace velm
