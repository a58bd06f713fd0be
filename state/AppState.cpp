/*
 * Keeps what the pages show in step with the site, the local cache and the installed plug-ins.
 * Slow work runs as jobs on the pool, and their results come back through async() to the message
 * thread, where finishRefresh, finishSignIn and clearAccount change the published fields. A
 * refresh goes from runRefresh to finishRefresh, which merges the beta products, saves the library
 * cache and starts a rescan. Ownership and button actions are worked out on demand from a
 * ProductContext built from those fields. A change message tells the pages to read the state
 * again.
 */
#include "state/AppState.h"

#include "site/Links.h"
#include "site/SiteConstants.h"
#include "installs/InstallerSteps.h"
#include "installs/Versions.h"
#include "model/CatalogueCache.h"
#include "net/JsonText.h"
#include "model/ReadingRules.h"
#include "platform/FileModes.h"
#include "platform/PlatformNames.h"
#include "platform/Process.h"
#include "storage/AppPaths.h"
#include "storage/SecretStore.h"

namespace velm
{
namespace
{
// Turns a failed request into a void var, so that the isJsonObject tests in finishRefresh skip it
// and the earlier state stays.
juce::var ifSucceeded (const ApiResult& result)
{
    return result.succeeded() ? result.json : juce::var();
}

// The block holds the bytes without a terminating zero.
juce::MemoryBlock utf8 (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}
} // namespace

// Members are built in declaration order, so auth and settings exist when installerSteps takes
// them. The pool is declared after staff, so the callbacks given to staff may run only once
// construction is complete.
AppState::AppState()
    : downloads (installerSteps (auth, settings)),
      staff (auth,
             { [this] (StaffConsole::Task job) { pool.addJob (std::move (job)); },
               [this] (StaffConsole::Task fn) { async (std::move (fn)); },
               [this] { sendChangeMessage(); },
               [this] (const juce::String& title, const juce::String& text)
               {
                   if (onNotice)
                       onNotice (title, text);
               } })
{
    // Creates the weak reference once, before any job can run, so that async() on a worker thread
    // only copies it.
    self = this;
    // These callbacks pass through async() so that the published state changes on the message
    // thread, whichever thread raises them.
    auth.onSessionEnded = [this] { async ([this] { sessionEnded(); }); };
    downloads.onInstallFinished = [this] (const juce::String&) { async ([this] { rescan(); }); };
    downloads.onCatalogueStale = [this] { async ([this] { refresh(); }); };
    downloads.addChangeListener (this);
    imageCache.addChangeListener (this);
}

// Order matters: the timer and the listeners stop first so that no new work arrives, and
// cancelSignIn comes before the wait because a sign-in occupies a pool thread until it returns.
// Running jobs then get up to 15 seconds to finish while the members they use still exist.
AppState::~AppState()
{
    stopTimer();
    downloads.removeChangeListener (this);
    imageCache.removeChangeListener (this);
    auth.cancelSignIn();
    staff.lock();
    pool.removeAllJobs (true, 15000);
}

// The weak reference is tested when the message runs, not when it is posted. A job that finishes
// during shutdown can therefore still post its result, and the function is dropped once the object
// is gone.
void AppState::async (std::function<void()> fn)
{
    juce::MessageManager::callAsync ([weak = self, fn = std::move (fn)]
    {
        if (weak.get() != nullptr)
            fn();
    });
}

//==============================================================================
juce::String AppState::cannotSaveNotice (const juce::File& folder)
{
    return "Orvo Velm cannot save to " + folder.getFullPathName()
           + ". Everything there is kept, but changes made now are lost when Orvo Velm closes.";
}

void AppState::loadCache()
{
    // Reading goes on as usual; the user learns that nothing will be kept.
    if (! platform::canCreateFilesIn (AppPaths::appDataFolder()))
    {
        // Kept apart from notice because each refresh overwrites notice; finishRefresh falls back
        // to this text when it has nothing else to show.
        storageNotice = cannotSaveNotice (AppPaths::appDataFolder());
        notice = storageNotice;
    }

    auto cacheFile = AppPaths::manifestFile();

    // The catalogue is loaded before the library because mergeBetas below adds products to it.
    if (cacheFile.existsAsFile())
        manifest = CatalogueCache::load (cacheFile);

    if (! auth.isSignedIn())
        return;

    auto cached = SecretStore::readSecret ("library");

    if (! cached)
        return;

    auto parsed = parseJsonBytes (*cached);
    libraryJson = memberOf (parsed, "library");
    accountJson = memberOf (parsed, "me");
    betasJson = memberOf (parsed, "betas");
    library = parseLibrary (libraryJson);
    account = parseAccount (accountJson);
    // Set before mergeBetas, so beta entries alone do not count as a cached library. finishRefresh
    // differs: there an answer from the site counts even when it lists nothing.
    hasLibrary = ! library.items.empty();
    mergeBetas (betasJson);
}

void AppState::refresh()
{
    // A counter rather than a flag, since refreshes may overlap. Each one is matched by the
    // decrement in finishRefresh, and timerCallback starts none while the count is above zero.
    ++refreshing;
    sendChangeMessage();

    pool.addJob ([this]
    {
        auto answers = runRefresh (auth, messages);
        async ([this, answers] { finishRefresh (answers); });
    });
}

// Runs on a pool thread. It is static and gets only the session and the messages, so it cannot
// reach the published fields; all it learns travels in the returned answers.
AppState::RefreshAnswers AppState::runRefresh (AuthSession& session, MessageCenter& messages)
{
    RefreshAnswers answers;
    auto ping = apiRequest ("GET", "/ping");

    if (ping.status == 0)
    {
        answers.connectivity = Connectivity::Offline;
        answers.notice = offlineNotice;
        return answers;
    }

    if (ping.status == 503)
    {
        answers.connectivity = Connectivity::Unavailable;
        answers.notice = unavailableNotice;
        return answers;
    }

    if (! ping.succeeded())
        return answers;

    // A ping without a minimum counts as "0.0.0", which shuts out no released version.
    auto minimum = isMissing (ping.json, "min_velm_version") ? juce::String ("0.0.0")
                                                             : readString (ping.json, "min_velm_version");

    // There is no return here: an outdated client still fetches the catalogue and library. With
    // version 0.2.5, a minimum of 0.3.0 gives OutOfDate, while 0.2.5 itself passes.
    if (compareVersions (identity::applicationVersion, minimum) < 0)
    {
        answers.connectivity = Connectivity::OutOfDate;
        answers.notice = outOfDateNotice;
    }

    answers.catalogue = ifSucceeded (
        apiRequest ("GET", juce::String ("/manifest?include=coming_soon&platform=") + platform::names::platformKey));

    if (session.isSignedIn())
    {
        answers.account = ifSucceeded (session.get ("/me"));
        answers.library = ifSucceeded (session.get ("/library?include=subscription"));
        answers.betas = ifSucceeded (session.get (juce::String ("/betas?platform=") + platform::names::platformKey));
        sendEvents (session, messages);
    }

    return answers;
}

void AppState::finishRefresh (const RefreshAnswers& answers)
{
    connectivity = answers.connectivity;
    // An empty notice from the refresh clears an earlier one, such as the offline text, but brings
    // back the storage warning if there is one.
    notice = answers.notice.isNotEmpty() ? answers.notice : storageNotice;

    if (isJsonObject (answers.catalogue))
    {
        // The current manifest is moved into the decision and must be taken back from it at once,
        // whatever the outcome, or the catalogue would be left in a moved-from state.
        auto decision = CatalogueCache::accept (std::move (manifest), answers.catalogue);
        manifest = std::move (decision.manifest);

        if (decision.outcome == CatalogueDecision::Outcome::refused)
        {
            // A refusal overrides what the ping reported, including OutOfDate.
            connectivity = Connectivity::Unavailable;
            notice = decision.notice;
        }
    }

    // The session is checked again because the user may have signed out while the requests ran.
    // Without this, late answers would bring back the library that clearAccount removed.
    if (auth.isSignedIn() && isJsonObject (answers.library))
    {
        library = parseLibrary (answers.library);
        libraryJson = answers.library;

        // A failed account request keeps the previous account, while a new library is still taken
        // over.
        if (isJsonObject (answers.account))
        {
            account = parseAccount (answers.account);
            accountJson = answers.account;
        }

        // Locks the console as soon as the account no longer carries the staff mark.
        if (! account.admin)
            staff.lock();

        hasLibrary = true;
        // Follows the new catalogue and library, because mergeBetas adds to both. A failed betas
        // request leaves a void value here, which empties betaSlugs.
        betasJson = answers.betas;
        mergeBetas (betasJson);
        saveLibraryCache();
    }

    --refreshing;
    // Detection works from the catalogue's products, which may just have changed.
    rescan();
    notifyIfDue();
    sendChangeMessage();
}

// Adds a tester's beta products to the catalogue and the library. For a slug already in the
// catalogue but not owned, betaSlugs gains it, the manifest stays as it is and the library gains a
// "beta" item. The find() checks prevent duplicates when the same betas are merged again.
void AppState::mergeBetas (const juce::var& betas)
{
    betaSlugs.clear();

    if (! isJsonObject (betas) || ! convertToBool (memberOf (betas, "tester")))
        return;

    // Wraps the bare product array in an object so that parseManifest can read it like a
    // catalogue. The var takes ownership of the object through its reference count.
    auto* wrapper = new juce::DynamicObject();
    wrapper->setProperty ("products", memberOf (betas, "products"));
    auto offered = parseManifest (juce::var (wrapper));

    for (auto& product : offered.products)
    {
        betaSlugs.push_back (product.slug);

        if (manifest.find (product.slug) == nullptr)
            manifest.products.push_back (product);
    }

    for (auto& element : readArray (betas, "products"))
    {
        auto slug = readString (element, "slug");

        if (slug.isNotEmpty() && library.find (slug) == nullptr)
            library.items.push_back ({ slug, "beta", true });
    }
}

// Stores the site's raw JSON rather than the parsed types, so that loadCache goes through the same
// parsers as a refresh. The three keys must match the ones read there.
void AppState::saveLibraryCache()
{
    auto* cache = new juce::DynamicObject();
    cache->setProperty ("library", libraryJson);
    cache->setProperty ("me", accountJson);
    cache->setProperty ("betas", betasJson);
    auto text = juce::JSON::toString (juce::var (cache), true, 15);
    SecretStore::writeSecret ("library", utf8 (text));
}

void AppState::rescan()
{
    // The job works on its own copy, since the message thread may replace the manifest meanwhile.
    auto products = manifest.products;

    pool.addJob ([this, products]
    {
        InstallationMap found;

        // Products without a detectable build get no entry, so installationFor returns null for
        // them.
        for (auto& product : products)
            if (product.build && isDetectable (*product.build))
                found[product.slug] = detectInstallation (*product.build);

        // Replaces the whole map, so a plug-in removed since the last scan disappears from it.
        async ([this, found] { installed = found; sendChangeMessage(); });
    });
}

//==============================================================================
void AppState::signIn()
{
    // Test and set in one step: a second call while a sign-in runs gets true back and leaves.
    // finishSignIn clears the flag for every result.
    if (signingIn.exchange (true))
        return;

    sendChangeMessage();

    pool.addJob ([this]
    {
        juce::String errorText;
        // Holds one of the pool's three threads until the browser sign-in ends.
        auto result = auth.signInWithBrowser (errorText);
        async ([this, result, errorText] { finishSignIn (result, errorText); });
    });
}

void AppState::finishSignIn (SignInResult result, const juce::String& errorText)
{
    signingIn = false;

    switch (result)
    {
        case SignInResult::signedIn: refresh(); break;

        case SignInResult::failed:
            if (onNotice)
                onNotice ("Sign-in did not finish", errorText.isNotEmpty() ? errorText : juce::String ("Try again in a moment."));
            break;

        case SignInResult::timedOut:
            if (onNotice)
                onNotice ("Sign-in timed out", "Choose Sign in again when you are ready.");
            break;

        // These two results end without a notice.
        case SignInResult::cancelled:
        case SignInResult::declined: break;
    }

    sendChangeMessage();
}

void AppState::signOut()
{
    // The session is revoked off the message thread, and the account is cleared after that call
    // returns, whatever came of it.
    pool.addJob ([this]
    {
        auth.revoke();
        async ([this] { clearAccount(); });
    });
}

// Drops everything tied to the account, shared by signOut and sessionEnded. The stored copy goes
// too; otherwise loadCache could show this library to the next account that signs in.
void AppState::clearAccount()
{
    staff.lock();
    library = {};
    account = {};
    libraryJson = accountJson = betasJson = juce::var();
    betaSlugs.clear();
    hasLibrary = false;
    SecretStore::removeSecret ("library");
    sendChangeMessage();
}

void AppState::sessionEnded()
{
    // Read first, because clearAccount resets it. The notice appears only if there was a library
    // to lose.
    auto hadLibrary = hasLibrary;
    clearAccount();

    if (hadLibrary && onNotice)
        onNotice ("You were signed out",
                  "This computer was disconnected from your account, or your password changed. Sign in again to see your plugins.");
}

//==============================================================================
bool AppState::isStaff() const
{
    // The account may come from the cache, so the staff mark counts only together with a live
    // sign-in.
    return account.admin && auth.isSignedIn();
}

void AppState::unlockAdmin()
{
    if (isStaff())
        staff.unlock();
}

void AppState::lockAdmin()
{
    staff.lock();
}

void AppState::adminCall (const StaffRequest& request, std::function<void (const ApiResult&)> done)
{
    // Locks instead of returning, so the request still reaches the console along with its done
    // callback.
    if (! isStaff())
        staff.lock();

    staff.call (request, std::move (done));
}

//==============================================================================
ProductContext AppState::context() const
{
    return { manifest, library, hasLibrary, installed, connectivity, auth.isSignedIn(), signingIn.load() };
}

juce::String AppState::ownership (const Product& product) const
{
    return ownershipOf (product, context());
}

// The pointer leads into the installed map, which the next finished rescan replaces, so callers
// must not keep it.
const Installation* AppState::installationFor (const Product& product) const
{
    auto found = installed.find (product.slug);
    return found != installed.end() ? &found->second : nullptr;
}

ProductAction AppState::productAction (const Product& product) const
{
    return productActionFor (product, context(), downloads.latestJobFor (product.slug));
}

void AppState::performPrimaryAction (const juce::String& slug)
{
    if (auto* product = manifest.find (slug))
        performPrimaryAction (*product);
}

void AppState::performPrimaryAction (const Product& product)
{
    // Looks the product up again by slug, so that the action uses the current catalogue entry even
    // if the caller holds an older copy. A slug no longer listed does nothing.
    auto* entry = manifest.find (product.slug);

    if (entry == nullptr)
        return;

    auto action = productAction (*entry);

    if (! action.enabled)
        return;

    using Kind = ProductAction::Kind;

    switch (action.kind)
    {
        case Kind::Install:
        case Kind::Update:
        case Kind::Repair: downloads.enqueue (*entry, ownership (*entry) == "free_public"); break;
        case Kind::SignInToInstall: signIn(); break;
        // Falls back to the product page when the catalogue gives no purchase address.
        case Kind::Buy: openLink (entry->buyUrl.isNotEmpty() ? entry->buyUrl : entry->productUrl); break;
        case Kind::ComingSoon: openLink (entry->productUrl); break;
        case Kind::None:
        case Kind::Installed:
        case Kind::PreOrdered:
        case Kind::InProgress:
        case Kind::Review: break;
    }

    sendChangeMessage();
}

void AppState::uninstall (const juce::String& slug)
{
    auto* product = manifest.find (slug);

    if (product == nullptr || ! product->build)
        return;

    auto path = product->build->uninstaller;

    // Accepts absolute and home-relative paths only, as a juce::File needs a full path.
    // "/opt/a/uninstall" is tried, while "uninstall" goes straight to the notice, as does a
    // program that fails to start.
    if (path.startsWithChar ('/') || path.startsWithChar ('~'))
    {
        juce::File uninstaller (path);

        if (platform::isExecutableFile (uninstaller)
            && platform::startDetached (uninstaller.getFullPathName(), {}, { true }))
            return;
    }

    if (onNotice)
        onNotice ("Uninstaller not found", "The uninstaller for " + product->name
                                               + " is not where it was installed. Install the plugin again to get it back, then uninstall.");
}

//==============================================================================
void AppState::changeListenerCallback (juce::ChangeBroadcaster*)
{
    // Passes on changes from the download queue and the image cache, so pages need to listen to
    // this object alone.
    sendChangeMessage();
}

void AppState::timerCallback()
{
    if (refreshing.load() == 0)
        refresh();

    notifyIfDue();
}

//==============================================================================
const Marketing& AppState::currentMarketing() const
{
    return marketingInForce (auth.isSignedIn(), hasLibrary, library, manifest);
}

// Like markAllRead, sends a change message only when the message centre reports a change.
void AppState::dismiss (const juce::String& slot)
{
    if (messages.dismiss (currentMarketing(), auth.isSignedIn(), slot))
        sendChangeMessage();
}

void AppState::markAllRead()
{
    if (messages.markAllRead (currentMarketing(), auth.isSignedIn()))
        sendChangeMessage();
}

void AppState::setUsageEnabled (bool enabled)
{
    messages.setUsageEnabled (enabled);
    sendChangeMessage();
}

void AppState::setNotificationsEnabled (bool enabled)
{
    messages.setNotificationsEnabled (enabled);
    sendChangeMessage();
}

void AppState::recordEvent (const juce::String& kind, const juce::String& slot, const juce::String& slug)
{
    messages.recordEvent (currentMarketing(), auth.isSignedIn(), kind, slot, slug);
}

// The events leave the queue before the request, so a failed post does not send them again. An
// empty batch makes no request.
void AppState::sendEvents (AuthSession& session, MessageCenter& messages)
{
    auto events = messages.takePendingEvents();

    if (! events.isEmpty() && session.isSignedIn())
        session.post ("/events", MessageCenter::eventsBody (events));
}

void AppState::uploadEvents()
{
    sendEvents (auth, messages);
}

void AppState::performMarketing (const Marketing::Action& action, const juce::String& slot)
{
    if (action.kind.isEmpty())
        return;

    // Recorded before the action runs, so that the upload in the "url" branch below already
    // includes this click.
    recordEvent ("clicked", slot, action.slug);

    if (action.kind == "install" && action.slug.isNotEmpty())
    {
        performPrimaryAction (action.slug);
    }
    else if (action.kind == "open" && action.slug.isNotEmpty())
    {
        if (onOpenProduct)
            onOpenProduct (action.slug);
    }
    else if (action.kind == "signin")
    {
        signIn();
    }
    else if (action.kind == "url")
    {
        auto link = campaignLink (action.url, currentMarketing().campaign);

        // An empty link opens nothing and starts no upload; the click then waits for the next
        // refresh while signed in.
        if (link.isNotEmpty())
        {
            openLink (link);
            pool.addJob ([this] { uploadEvents(); });
        }
    }
}

void AppState::notifyIfDue()
{
    // Tested first, so that the message centre is not asked for a message that nobody can show.
    if (! onDesktopNotification)
        return;

    if (auto message = messages.notifyIfDue (currentMarketing(), auth.isSignedIn()))
        onDesktopNotification (message->title, message->text);
}
} // namespace velm
