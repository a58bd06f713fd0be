#include "app/CommandLine.h"

#include "app/StartupOptions.h"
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

// What an option does once its delay has passed.
std::function<void()> actionFor (const StartupOption& option, AppState& state, ui::MainComponent& main)
{
    using Kind = StartupOption::Kind;
    juce::Component::SafePointer<ui::MainComponent> window (&main);
    juce::WeakReference<AppState> model (&state);
    auto value = option.value;

    switch (option.kind)
    {
        case Kind::Page:
            return [window, value]
            {
                // The staff console is the hand-over's to open, once the account is known.
                auto page = ui::pageForName (value);

                if (window != nullptr && page != ui::Page::Admin)
                    window->showPage (page);
            };
        case Kind::Bench:
            return [window]
            {
                if (window != nullptr)
                    window->benchmarkRepaints();
            };
        case Kind::Snapshot:
        {
            auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (value);
            return [window, folder]
            {
                if (window == nullptr)
                    return;

                window->saveSnapshots (folder);
                // Scripts that drive the window wait for this: input during the writing is lost.
                juce::Logger::writeToLog ("snapshots: written into " + folder.getFullPathName());
            };
        }
        case Kind::SignIn:
            return [model]
            {
                if (model != nullptr)
                    model->signIn();
            };
        case Kind::Reinstall:
            return [model, value]
            {
                if (model != nullptr)
                    reinstallProduct (*model, value);
            };
        case Kind::Install:
            return [model, value]
            {
                if (model != nullptr)
                    model->performPrimaryAction (value);
            };
        case Kind::Product:
            return [window, value]
            {
                if (window != nullptr)
                    window->openProduct (value);
            };
    }

    return {};
}
} // namespace

void CommandLine::afterDelay (int delayMs, std::function<void()> action)
{
    juce::Timer::callAfterDelay (delayMs, std::move (action));
}

void CommandLine::applyStartupOptions (const juce::StringArray& parameters, AppState& state, ui::MainComponent& main,
                                       const Schedule& schedule)
{
    for (auto& option : StartupOption::find (parameters))
    {
        auto action = actionFor (option, state, main);

        if (option.delayMs > 0)
            schedule (option.delayMs, std::move (action));
        else
            action();
    }

    for (auto& link : StartupOption::deepLinks (parameters))
    {
        juce::Logger::writeToLog ("deep link at start: " + linkForLog (link));
        main.openDeepLink (link);
    }

    handOverToStaffConsole (parameters, state, main);
}
} // namespace velm
