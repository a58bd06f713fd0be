#pragma once

#include "update/Release.h"
#include "update/UpdatePresenter.h"

#include <memory>

/** The program's self-update: a daily check for a newer release, its offer, and a signed
    download that is installed by the release's own installer. Call everything on the
    message thread. A check and an install never run at the same time, nor two of either.
*/
namespace velm::updater
{
/** True when this build has a usable update key; otherwise nothing here does anything. */
bool updatesEnabled();

/** Installs what the user sees (none: nothing is shown, a quit request still reaches the
    application). Owned until replaced or until the framework shuts down.
*/
void setPresenter (std::unique_ptr<UpdatePresenter> presenter);

/** Starts the schedule once: a quiet check after `firstCheckDelayMs`, then one every
    `periodMs`. True when this call started it; false when updates are off or it runs.
*/
bool start (int firstCheckDelayMs = 8000, int periodMs = 86400000);

/** Ends the schedule, so that start() can begin it again. The program lets it run. */
void stop();

/** Asks the site for its newest release on a thread of its own. A newer release is offered;
    an interactive check also says when the program is up to date or the site could not be
    reached. True when this call started a check; false when updates are off or an update
    check or download is already running.
*/
bool check (bool interactive);

/** Shows the offer of the release; its install button calls install(). */
void offer (const Release& release);

/** Downloads, checks and saves the release's installer on a thread of its own, then starts
    it and asks the program to quit; a failure is shown as an alert. True when this call
    started; false while an update check or download is running.
*/
bool install (const Release& release);

/** The offer as it is shown: a critical release offers only to install. */
OfferDialog offerDialog (const Release& release);
} // namespace velm::updater
