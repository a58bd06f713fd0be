/*
 * Runs the program's life from start to quit and owns the window, the state and the log. Start-up
 * goes from the log and the default look to the state, then the window, then the stored data, and
 * at the end the start-up options and the updater. Teardown goes the other way, window before
 * state, because the window is built on a reference to the state. Requests from a second start or
 * from a signal are posted to the message loop first, so they touch the window on the message
 * thread. Each quit request passes a check for active jobs before the program ends.
 */
#include "app/Application.h"

#include "app/CommandLine.h"
#include "site/DeepLink.h"
#include "app/LogFiles.h"
#include "app/QuitPrompt.h"
#include "app/StartupOptions.h"
#include "site/SiteConstants.h"
#include "platform/DesktopNotification.h"
#include "storage/AppPaths.h"
#include "storage/SecretStore.h"
#include "ui/look/ArtworkDecoder.h"
#include "ui/main/MainComponent.h"
#include "ui/dialogs/UpdateDialogs.h"
#include "update/Updater.h"

namespace velm
{
Application::Application (std::unique_ptr<platform::SingleInstance> instanceLock)
    : singleInstance (std::move (instanceLock))
{
}

Application::~Application()
{
    // These are the same releases as in shutdown(), for a run that ends without it; after it the
    // pointers are already null and each reset does nothing. The default look must be cleared here
    // because lookAndFeel is a member and dies right after this body.
    snapshotRequests.reset();
    mainWindow.reset();
    state.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Logger::setCurrentLogger (nullptr);
    logger.reset();
}

const juce::String Application::getApplicationName() { return identity::applicationName; }
const juce::String Application::getApplicationVersion() { return identity::applicationVersion; }

// One instance per user is kept by our own socket, claimed in main() before the framework
// starts; the framework's own lock cannot hand the command line over on Linux.
bool Application::moreThanOneInstanceAllowed() { return true; }

void Application::initialise (const juce::String&)
{
    // A second start may knock while start-up runs; its command line is handled once the
    // message loop runs, when the window exists.
    if (singleInstance != nullptr)
        singleInstance->setHandler ([] (const juce::String& commandLine)
        {
            // The application is looked up when the message runs, not captured, so a message that
            // arrives after it has gone does nothing.
            juce::MessageManager::callAsync ([commandLine]
            {
                if (auto* app = dynamic_cast<Application*> (juce::JUCEApplicationBase::getInstance()))
                    app->anotherInstanceStarted (commandLine);
            });
        });

    auto logs = AppPaths::logsFolder();
    logs.createDirectory();
    // Pruning comes before the new log is made, so the newest 20 old files stay and this run's
    // file makes 21.
    LogFiles::pruneOldLogs (logs);
    logger = LogFiles::createLogger (logs);
    juce::Logger::setCurrentLogger (logger.get());
    juce::Logger::writeToLog ("Keychain: " + SecretStore::chooseStore().description);

    juce::LookAndFeel::setDefaultLookAndFeel (&lookAndFeel);

    state = std::make_unique<AppState>();
    // The decoder goes in before the window exists, because the image cache queues no fetch
    // without one.
    state->imageCache.setDecoder (ui::artworkDecoder());
    // The notice inside the window and the desktop notification are independent: a minimised or
    // inactive window gets both, an active one only the first.
    state->onDesktopNotification = [this] (const juce::String& title, const juce::String& text)
    {
        if (mainWindow != nullptr && state != nullptr && state->onNotice)
            state->onNotice (title, text);

        if (mainWindow == nullptr || mainWindow->isMinimised() || ! mainWindow->isActiveWindow())
            platform::sendDesktopNotification ({ identity::applicationName, title, text });
    };

    openWindow();

    state->loadCache();
    state->loadMessageState();
    state->sendChangeMessage();
    state->refresh();
    state->rescan();
    state->startRefreshTimer (3600000);

    if (mainWindow != nullptr)
        if (auto* main = dynamic_cast<ui::MainComponent*> (mainWindow->getContentComponent()))
        {
            CommandLine::applyStartupOptions (getCommandLineParameterArray(), *state, *main);
            watchSnapshotRequests (*main);
        }

    // The presenter is installed before start(), so the updater never starts without one.
    updater::setPresenter (std::make_unique<ui::UpdateDialogs>());
    updater::start();
}

void Application::shutdown()
{
    // The signal and the socket go first, so neither can bring in new requests while the window
    // and the state are taken down.
    snapshotRequests.reset();
    singleInstance.reset();
    mainWindow.reset();
    state.reset();
    juce::LookAndFeel::setDefaultLookAndFeel (nullptr);
    juce::Logger::setCurrentLogger (nullptr);
    logger.reset();
}

void Application::openWindow()
{
    // The old window is destroyed before the new one is built; assigning alone would keep both
    // alive for a moment.
    mainWindow.reset();
    mainWindow = std::make_unique<MainWindow> (*state);
    mainWindow->onCloseRequest = [this] { systemRequestedQuit(); };
}

void Application::bringWindowForward()
{
    if (mainWindow == nullptr)
        return;

    if (mainWindow->isMinimised())
        mainWindow->setMinimised (false);

    mainWindow->toFront (true);
}

// With "--snapshot=", SIGUSR1 writes the component map again at once, so a script that drives
// the window from outside can read where its parts are after every step.
void Application::watchSnapshotRequests (ui::MainComponent& main)
{
    for (auto& option : StartupOption::find (getCommandLineParameterArray()))
    {
        if (option.kind != StartupOption::Kind::Snapshot)
            continue;

        auto folder = juce::File::getCurrentWorkingDirectory().getChildFile (option.value);
        // The signal can outlive this component when the window is replaced; the safe pointer then
        // turns null and the request is dropped.
        juce::Component::SafePointer<ui::MainComponent> window (&main);
        snapshotRequests = std::make_unique<platform::UserSignal> ([window, folder]
        {
            juce::MessageManager::callAsync ([window, folder]
            {
                if (window != nullptr)
                    window->saveComponentMap (folder);
            });
        });

        if (snapshotRequests->isWatching())
            juce::Logger::writeToLog ("snapshots: SIGUSR1 writes the component map again into "
                                      + folder.getFullPathName());

        // Only the first snapshot option is watched, as there is one signal object; further
        // folders are ignored.
        return;
    }
}

void Application::anotherInstanceStarted (const juce::String& commandLine)
{
    // Without a state there is nothing to build a window on, so the request is dropped. With one,
    // the window is made again before it is brought forward.
    if (mainWindow == nullptr)
    {
        if (state == nullptr)
            return;

        openWindow();
    }

    bringWindowForward();

    // The whole command line is tested as one link, so a link followed by other parameters is not
    // split off here.
    auto link = DeepLink::unquote (commandLine);

    if (DeepLink::isDeepLink (link))
    {
        juce::Logger::writeToLog ("deep link: " + linkForLog (link));

        if (auto* main = dynamic_cast<ui::MainComponent*> (mainWindow->getContentComponent()))
            main->openDeepLink (link);
    }
}

void Application::systemRequestedQuit()
{
    auto activeJobs = state != nullptr ? state->activeJobCount() : 0;

    if (QuitPrompt::mustAsk (activeJobs, quitConfirmed))
        askBeforeQuitting (activeJobs);
    else
        quit();
}

void Application::askBeforeQuitting (int activeJobs)
{
    // Opening a window needs the state, which is present here: the question is asked only for a
    // job count above 0, and that count comes from the state.
    if (mainWindow == nullptr)
        openWindow();

    mainWindow->toFront (true);

    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::NoIcon)
                       .withTitle (QuitPrompt::title)
                       .withMessage (QuitPrompt::message (activeJobs))
                       .withButton (QuitPrompt::quitButton)
                       .withButton (QuitPrompt::keepButton)
                       .withAssociatedComponent (mainWindow.get());

    juce::AlertWindow::showAsync (options, [] (int result)
    {
        // Result 1 is the first button added, the one that quits; the other button gives 0 and
        // leaves everything running.
        if (result != 1)
            return;

        if (auto* app = dynamic_cast<Application*> (juce::JUCEApplicationBase::getInstance()))
        {
            // The flag is set before quit() and never cleared, so a further quit request does not
            // ask again.
            app->quitConfirmed = true;
            app->quit();
        }
    });
}
} // namespace velm
