/*
 * Runs the self-update as a chain of steps that alternates between the message thread and worker
 * threads. check() asks the site on a worker and posts the answer to handleCheck(), which may call
 * offer(); the user's answer can lead to install(), whose worker downloads and verifies the file
 * before handleInstall() starts it and requests a quit. The presenter and the timer live in
 * Shared, which has no lock and so belongs to the message thread.
 */
#include "update/Updater.h"

#include "net/ApiClient.h"
#include "platform/PlatformNames.h"
#include "storage/AppPaths.h"
#include "update/ReleaseSignature.h"
#include "update/UpdateInstaller.h"
#include "update/UpdateTexts.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <optional>

namespace velm::updater
{
namespace
{
// Shared by the check and the install, so that only one of them runs at a time.
std::atomic<bool> busy { false };

// The first check comes after a short delay, the later ones a period apart. One timer does
// both, so stopping the schedule leaves no delayed call behind.
class DailyCheck final : public juce::Timer
{
public:
    DailyCheck (int firstDelayMs, int periodMs) : period (periodMs) { startTimer (firstDelayMs); }

    void timerCallback() override
    {
        // With the defaults, the first tick finds an interval of 8000, not 86400000, and restarts
        // the timer with the period; later ticks find them equal and leave it running.
        if (getTimerInterval() != period)
            startTimer (period);

        check (false);
    }

private:
    const int period;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (DailyCheck)
};

// The message thread's part of the self-update; it goes when the framework shuts down.
class Shared final : public juce::DeletedAtShutdown
{
public:
    Shared() = default;

    ~Shared() override
    {
        // Without this, a later get() would return the deleted object.
        if (current == this)
            current = nullptr;
    }

    static Shared& get()
    {
        if (current == nullptr)
            current = new Shared();

        return *current;
    }

    std::unique_ptr<UpdatePresenter> presenter;
    // Declared after the presenter, so it is destroyed first and the timer stops while the
    // presenter still exists.
    std::unique_ptr<DailyCheck> dailyCheck;

private:
    static inline Shared* current = nullptr;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Shared)
};

void log (const juce::String& line)
{
    juce::Logger::writeToLog ("Update: " + line);
}

void showInformation (const juce::String& title, const juce::String& message)
{
    if (auto* presenter = Shared::get().presenter.get())
        presenter->showInformation (title, message);
}

void requestQuit()
{
    if (auto* presenter = Shared::get().presenter.get())
        presenter->requestQuit();
    else
        requestApplicationQuit();
}

void handleCheck (const std::optional<Release>& release, bool interactive)
{
    // Released before the offer is shown, since install() would otherwise find the flag taken and
    // return false.
    busy = false;

    if (release.has_value() && isNewerThanRunning (*release))
    {
        log (release->version + " is available");
        offer (*release);
    }
    else if (interactive && release.has_value())
    {
        showInformation (texts::upToDateTitle, texts::upToDateMessage());
    }
    else if (interactive)
    {
        // No release means the request failed or its answer was unusable; a quiet check says
        // nothing about either.
        showInformation (texts::checkFailedTitle, texts::checkFailedMessage());
    }
}

void handleInstall (const Release& release, const DownloadOutcome& outcome)
{
    busy = false;

    if (outcome.error.isNotEmpty())
    {
        log (outcome.error);
        showInformation (texts::installFailedTitle, outcome.error);
    }
    else if (startInstaller (outcome.installer))
    {
        log ("installer started for " + release.version + ", quitting");
        requestQuit();
    }
    else
    {
        log (juce::String (platform::names::systemName) + " refused to start the installer");
        showInformation (texts::installFailedTitle, texts::refusedToStart());
    }
}

// Runs `work` on a new thread; clears the busy flag again when no thread could be started.
bool launchWhileBusy (std::function<void()> work)
{
    // The caller has already set the flag. Once the thread runs, the handler posted to the message
    // thread clears it, so the flag also covers the wait between the two.
    if (juce::Thread::launch (std::move (work)))
        return true;

    busy = false;
    return false;
}
} // namespace

bool updatesEnabled()
{
    return updateKey().enabled;
}

void setPresenter (std::unique_ptr<UpdatePresenter> presenter)
{
    Shared::get().presenter = std::move (presenter);
}

bool start (int firstCheckDelayMs, int periodMs)
{
    auto& shared = Shared::get();

    if (! updatesEnabled() || shared.dailyCheck != nullptr)
        return false;

    shared.dailyCheck = std::make_unique<DailyCheck> (firstCheckDelayMs, periodMs);
    return true;
}

void stop()
{
    Shared::get().dailyCheck.reset();
}

bool check (bool interactive)
{
    // The exchange tests and takes the flag in one step: an old value of true means other work
    // holds it. The key is tested first, so a build without updates never takes the flag.
    if (! updatesEnabled() || busy.exchange (true))
        return false;

    return launchWhileBusy (
        [interactive]
        {
            auto release = releaseFromAnswer (apiRequest ("GET", platform::names::updateEndpoint));
            juce::MessageManager::callAsync ([release, interactive] { handleCheck (release, interactive); });
        });
}

OfferDialog offerDialog (const Release& release)
{
    OfferDialog dialog;
    dialog.title = texts::offerTitle;
    dialog.message = texts::offerMessage (release);
    dialog.critical = release.critical;
    dialog.buttons.add (texts::installButton);

    if (! release.critical)
        dialog.buttons.add (texts::laterButton);

    return dialog;
}

void offer (const Release& release)
{
    auto* presenter = Shared::get().presenter.get();

    // With nobody to ask, even a critical release is not installed from here.
    if (presenter == nullptr)
        return;

    // A critical offer has no way to decline: closing it installs too.
    presenter->showOffer (offerDialog (release),
                          [release] (int result)
                          {
                              // The release is captured by value because the answer comes after
                              // offer() has returned.
                              if (release.critical || result == 1)
                                  install (release);
                          });
}

bool install (const Release& release)
{
    if (busy.exchange (true))
        return false;

    log ("downloading " + release.version);

    // The key and folder are read here, on the calling thread, and the worker gets its own copies.
    return launchWhileBusy (
        [release, key = updateKey(), folder = AppPaths::updatesFolder()]
        {
            auto outcome = downloadInstaller (release, key, folder);
            juce::MessageManager::callAsync ([release, outcome] { handleInstall (release, outcome); });
        });
}
} // namespace velm::updater
