#pragma once

#include "installs/Detection.h"
#include "installs/DownloadQueue.h"
#include "artwork/ImageCache.h"
#include "state/Connectivity.h"
#include "model/Library.h"
#include "model/Manifest.h"
#include "state/MessageCenter.h"
#include "state/ProductStatus.h"
#include "model/Settings.h"
#include "model/UserAccount.h"
#include "net/AuthSession.h"
#include "state/StaffConsole.h"

#include <juce_events/juce_events.h>

#include <atomic>
#include <functional>
#include <vector>

namespace velm
{
/** The program's one model object. Owns the settings, the session, the download queue and a
    pool of worker threads, and publishes what the pages show. Published fields are written on
    the message thread only; background jobs hand their results back through async().
*/
class AppState final : public juce::ChangeBroadcaster,
                       private juce::ChangeListener,
                       private juce::Timer
{
public:
    AppState();
    ~AppState() override;

    //==============================================================================
    /** Shows a product; set by the main component. */
    std::function<void (const juce::String& slug)> onOpenProduct;

    /** Asks for a desktop notification (title, text); set by the application. */
    std::function<void (const juce::String&, const juce::String&)> onDesktopNotification;

    /** Shows a titled notice in the window (title, text); set by the main component. */
    std::function<void (const juce::String&, const juce::String&)> onNotice;

    /** The user's message state ("marketing.json") and the usage events waiting for upload. */
    MessageCenter messages;

    Settings settings;
    AuthSession auth;
    DownloadQueue downloads;

    /** Artwork for the pages; the application installs the picture decoder. */
    ImageCache imageCache;

    /** The staff console's unlock, its short-lived staff token and its calls. */
    StaffConsole staff;

    //==============================================================================
    // Published state; read by the pages, written on the message thread only.
    Manifest manifest;
    Library library;
    UserAccount account;
    juce::var libraryJson, accountJson, betasJson;
    std::vector<juce::String> betaSlugs;
    bool hasLibrary = false;
    InstallationMap installed;
    Connectivity connectivity = Connectivity::Unknown;
    juce::String notice;
    std::atomic<int> refreshing { 0 };
    std::atomic<bool> signingIn { false };

    //==============================================================================
    /** Reads the cached catalogue and, when signed in, the cached library. */
    void loadCache();

    /** Reads "marketing.json". */
    void loadMessageState() { messages.load(); }

    /** Starts one background refresh: ping, catalogue, then account, library and betas. */
    void refresh();

    /** Starts one background detection of installed plug-ins. */
    void rescan();

    /** Starts the browser sign-in unless one is running. */
    void signIn();

    /** Revokes the session in the background, then clears the account. */
    void signOut();

    /** Starts the hourly refresh timer. */
    void startRefreshTimer (int intervalMs = 3600000) { startTimer (intervalMs); }

    //==============================================================================
    // The staff console, for staff accounts only.

    /** Signed in with an account the site marks as staff. */
    bool isStaff() const;

    /** Starts the second confirmation in the browser that unlocks the console for 15 minutes. */
    void unlockAdmin();

    /** Locks the console again at once. */
    void lockAdmin();

    /** Sends a console request with the staff token; `done` gets the answer on the message
        thread. Nothing is sent while the console is locked or the account is not staff.
    */
    void adminCall (const StaffRequest& request, std::function<void (const ApiResult&)> done);

    /** Jobs that keep the program from quitting without asking. */
    int activeJobCount() const { return downloads.activeCount(); }

    //==============================================================================
    // Messages, inbox and usage events.

    /** The document in force: the library's while signed in with a campaign, the
        catalogue's while signed out, otherwise an empty one.
    */
    const Marketing& currentMarketing() const;

    bool isDismissed (const juce::String& slot) const { return messages.isDismissed (currentMarketing(), slot); }
    void dismiss (const juce::String& slot);
    bool isRead (const Marketing::Message& message) const { return messages.isRead (message); }
    int unreadCount() const { return messages.unreadCount (currentMarketing()); }
    void markAllRead();
    bool usageEnabled() const { return messages.usageEnabled(); }
    void setUsageEnabled (bool enabled);
    bool notificationsEnabled() const { return messages.notificationsEnabled (currentMarketing()); }
    void setNotificationsEnabled (bool enabled);
    void recordEvent (const juce::String& kind, const juce::String& slot, const juce::String& slug);

    /** Sends the queued usage events in one "POST /events"; pool threads only, never retried. */
    void uploadEvents();

    /** Carries out a marketing action: install, open, sign in or a site link. */
    void performMarketing (const Marketing::Action& action, const juce::String& slot);

    /** Shows the day's desktop notification when one is due. */
    void notifyIfDue();

    //==============================================================================
    // Product status.
    juce::String ownership (const Product& product) const;
    const Installation* installationFor (const Product& product) const;
    ProductAction productAction (const Product& product) const;
    void performPrimaryAction (const Product& product);
    void performPrimaryAction (const juce::String& slug);

    /** Starts the product's uninstaller, or shows the "Uninstaller not found" notice when the
        catalogue's path does not name an executable file.
    */
    void uninstall (const juce::String& slug);

    /** The notice for a site that answers 503. */
    static constexpr const char* unavailableNotice =
        "Orvo Velm is not available right now. Your plugins are still here and keep working.";
    static constexpr const char* offlineNotice =
        "Offline. Showing your plugins from the last time Orvo Velm was online. Installs are paused until you reconnect.";
    static constexpr const char* outOfDateNotice =
        "This version of Orvo Velm is out of date. Update it to keep installing plugins.";

    /** The notice while the data folder cannot be written. */
    static juce::String cannotSaveNotice (const juce::File& folder);

private:
    struct RefreshAnswers
    {
        Connectivity connectivity = Connectivity::Online;
        juce::String notice;
        juce::var catalogue, account, library, betas;
    };

    void async (std::function<void()> fn);
    static RefreshAnswers runRefresh (AuthSession& session, MessageCenter& messages);
    static void sendEvents (AuthSession& session, MessageCenter& messages);
    void finishRefresh (const RefreshAnswers& answers);
    void mergeBetas (const juce::var& betas);
    void saveLibraryCache();
    void clearAccount();
    void sessionEnded();
    void finishSignIn (SignInResult result, const juce::String& errorText);
    ProductContext context() const;

    void changeListenerCallback (juce::ChangeBroadcaster*) override;
    void timerCallback() override;

    /** Set at start-up when the data folder cannot be written; stays until the program ends. */
    juce::String storageNotice;

    juce::ThreadPool pool { 3 };
    juce::WeakReference<AppState> self;

    JUCE_DECLARE_WEAK_REFERENCEABLE (AppState)
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (AppState)
};
} // namespace velm
