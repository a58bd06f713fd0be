/*
 * Runs the self-update against a local store server and checks what the user would see, which
 * requests arrive and what lands on disk. A fake presenter stands in for the dialogs and writes
 * alerts, offers, answer callbacks and quit requests into a record it shares with the test. A test
 * serves a release, calls check or install, pumps the message loop until the record changes, and
 * answers an offer by calling its stored callback. Checks and installs exclude each other, so a
 * test must wait for one result before it starts the next.
 */
#include "update/Updater.h"
#include "core/StoreFixture.h"
#include "platform/FileModes.h"
#include "platform/PlatformNames.h"
#include "storage/AppPaths.h"
#include "support/TempHome.h"
#include "tools/store/UpdateRoutes.h"
#include "update/UpdateInstaller.h"
#include "update/UpdateTexts.h"

#include <juce_events/juce_events.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <sys/stat.h>

#include <functional>
#include <memory>
#include <vector>

namespace velm::test
{
namespace
{
/** What the self-update showed or asked for, in order. */
struct Shown
{
    struct Alert
    {
        juce::String title;
        juce::String message;
    };

    // Tests compare both texts exactly, so a change of wording in the updater shows up here.
    std::vector<Alert> alerts;
    std::vector<updater::OfferDialog> offers;
    // answers[i] belongs to offers[i], because showOffer appends to both. Calling one plays the
    // user's choice: 1 is the first button, 0 is "Later" or closing the dialog.
    std::vector<std::function<void (int)>> answers;
    // A count and not a flag, so that a second request for the same install would be noticed.
    int quitRequests = 0;
};

class FakePresenter final : public updater::UpdatePresenter
{
public:
    // The updater owns the presenter while the test goes on reading the record, so both hold a
    // share of it and neither has to outlive the other.
    explicit FakePresenter (std::shared_ptr<Shown> record) : shown (std::move (record)) {}

    void showInformation (const juce::String& title, const juce::String& message) override
    {
        shown->alerts.push_back ({ title, message });
    }

    void showOffer (const updater::OfferDialog& offer, std::function<void (int)> onResult) override
    {
        shown->offers.push_back (offer);
        // Kept, not called: the offer stays open until the test has looked at its texts and picks
        // an answer.
        shown->answers.push_back (std::move (onResult));
    }

    // Only counted, since a real quit would end the test run.
    void requestQuit() override { ++shown->quitRequests; }

private:
    std::shared_ptr<Shown> shown;
};

/** Pumps the message loop until `done` holds; false when it still does not after a minute. */
bool pumpUntil (const std::function<bool()>& done)
{
    const auto deadline = juce::Time::getMillisecondCounter() + 60000;

    // The condition is tested before any pumping, so one that already holds returns at once.
    while (! done())
    {
        if (juce::Time::getMillisecondCounter() > deadline)
            return false;

        // Short turns of 5 ms deliver queued messages and let the condition be read again soon.
        // Sleeping here instead would leave those messages undelivered.
        juce::MessageManager::getInstance()->runDispatchLoopUntil (5);
    }

    return true;
}

// Lets a test hand a release straight to install, without a check and an offer before it. Tests
// change the returned copy freely; what the store serves stays as it was.
updater::Release clientRelease (const store::UpdateRelease& release)
{
    updater::Release converted;
    converted.version = release.version;
    converted.url = release.url;
    converted.sha256 = release.sha256;
    converted.edSignature = release.signature;
    converted.length = release.length;
    converted.critical = release.critical;

    for (auto& note : release.notes)
        converted.notes.add (note);

    return converted;
}

juce::StringArray linesOf (const juce::File& file)
{
    juce::StringArray lines;
    file.readLines (lines);
    // Without this, an empty line in the file would become an extra element and break the
    // comparison with the list of switches.
    lines.removeEmptyStrings();
    return lines;
}

// Looks only in the folder itself, not below it. A folder that does not exist gives an empty list,
// so this also works when nothing was ever saved.
juce::Array<juce::File> savedInstallers()
{
    return AppPaths::updatesFolder().findChildFiles (juce::File::findFiles, false, "*.run");
}

/** The self-update and the presenter it shows through, pointed at the test's store. */
class SelfUpdateFixture : public StoreFixture
{
protected:
    void SetUp() override
    {
        // The base class comes first: the server's origin, certificate file and key are all read
        // from it below.
        StoreFixture::SetUp();
        auto key = store::publicKeyOf (store::updateKeyFile (server));
        ASSERT_FALSE (key.empty());
        site::overrideForTesting (
            { juce::String (server.origin()), juce::String (server.caFile()), {}, juce::String (key) });
        // Has to be in place before a test starts its first check, or the result would not reach
        // the record.
        updater::setPresenter (std::make_unique<FakePresenter> (shown));
    }

    void TearDown() override
    {
        // The schedule ends first, so that it starts no new check while the presenter and then the
        // server are taken away.
        updater::stop();
        updater::setPresenter (nullptr);
        StoreFixture::TearDown();
    }

    /** A release of the demo installer at `path`, signed by the store, served by it. */
    store::UpdateRelease servedRelease (const std::string& version, const std::string& path = "/files/update.run")
    {
        // Signed and served from the same bytes, so length, digest and signature all fit the file
        // until a test changes one of them.
        auto release = store::signedRelease (server, version, server.origin() + path, installer);
        // EXPECT and not ASSERT, because a fatal assertion can only be used in a function that
        // returns void.
        EXPECT_FALSE (release.signature.empty());
        store::serveFile (server, path, installer);
        return release;
    }

    // Counts requests that reached the server, not calls of check, so a refused check does not
    // show here.
    size_t updateChecks() const { return server.countRequests (api (platform::names::updateEndpoint)); }

    bool awaitAlerts (size_t count)
    {
        // The count is the total since the record was last cleared, not the number of further
        // alerts. A surplus alert also ends the wait, so tests that need an exact number compare
        // the size themselves.
        return pumpUntil ([&] { return shown->alerts.size() >= count; });
    }

    bool awaitOffers (size_t count)
    {
        return pumpUntil ([&] { return shown->offers.size() >= count; });
    }

    bool awaitQuitRequest()
    {
        return pumpUntil ([&] { return shown->quitRequests > 0; });
    }

    /** Waits until nothing runs, by starting the next check as soon as one may start. */
    bool awaitIdleThenCheck()
    {
        // A check is refused while another runs, so this keeps trying between turns of the loop.
        // True means an interactive check is now under way, and its alert or offer still has to be
        // awaited.
        return pumpUntil ([] { return updater::check (true); });
    }

    TempHome home;
    // Each test gets a new fixture object, so the record starts empty.
    std::shared_ptr<Shown> shown = std::make_shared<Shown>();
    // The bytes that are signed, served and later compared with the saved file. Tests that need
    // damaged bytes change a copy.
    const std::string installer = store::demoUpdateInstaller();
};

TEST_F (SelfUpdateFixture, OffersOnlyAReleaseNewerThanTheRunningVersion)
{
    struct Case
    {
        const char* version;
        bool offered;
    };

    // The running version is 0.2.5. 0.2.10 is newer because 10 > 5 as numbers, though it sorts
    // lower as text; "0.2.5 beta" counts as equal, because the word after the number is ignored.
    const Case cases[] = {
        { "0.2.5", false }, { "0.2.5 beta", false }, { "0.2.4", false },
        { "0.2.10", true }, { "0.3", true },         { "1.0 beta", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.version);
        *shown = {};
        store::serveRelease (server, servedRelease (c.version));

        ASSERT_TRUE (updater::check (true));
        // Waits for either outcome, so that a wrong one fails at the assertions below and not
        // after a minute's wait.
        ASSERT_TRUE (pumpUntil ([&] { return ! shown->alerts.empty() || ! shown->offers.empty(); }));

        if (c.offered)
        {
            ASSERT_EQ (shown->offers.size(), 1u);
            EXPECT_TRUE (shown->alerts.empty());
            // The version appears as the store wrote it, suffix included: "1.0 beta" gives "Orvo
            // Velm 1.0 beta is ready."
            EXPECT_TRUE (shown->offers[0].message.startsWith (juce::String ("Orvo Velm ") + c.version + " is ready."));
        }
        else
        {
            ASSERT_EQ (shown->alerts.size(), 1u);
            EXPECT_TRUE (shown->offers.empty());
            EXPECT_EQ (shown->alerts[0].title, "Orvo Velm is up to date");
            EXPECT_EQ (shown->alerts[0].message, "You have version 0.2.5, the latest.");
        }
    }
}

TEST_F (SelfUpdateFixture, AnInteractiveCheckWithoutAReleaseSaysTheSiteWasNotReached)
{
    // Each of the three releases is good but for one thing: it is marked unavailable, lacks its
    // signature, or has length 0. The user is told the same in all three cases.
    auto unavailable = servedRelease ("0.3.0");
    unavailable.available = false;
    auto unsignedRelease = servedRelease ("0.3.0");
    unsignedRelease.signature.clear();
    auto empty = servedRelease ("0.3.0");
    empty.length = 0;

    for (auto& release : { unavailable, unsignedRelease, empty })
    {
        *shown = {};
        store::serveRelease (server, release);
        ASSERT_TRUE (updater::check (true));
        ASSERT_TRUE (awaitAlerts (1));
        EXPECT_EQ (shown->alerts[0].title, "Check for updates");
        // The message names the host alone, without scheme or path.
        EXPECT_EQ (shown->alerts[0].message, "Orvo Velm could not reach 127.0.0.1. Try again later.");
        EXPECT_TRUE (shown->offers.empty());
    }

    *shown = {};
    // A server that answers with an error leads to the same alert as an answer without a usable
    // release.
    server.apiRoute ("GET", platform::names::updateEndpoint,
                     [] (const httplib::Request&, httplib::Response& response) { response.status = 503; });
    ASSERT_TRUE (updater::check (true));
    ASSERT_TRUE (awaitAlerts (1));
    EXPECT_EQ (shown->alerts[0].title, "Check for updates");
}

TEST_F (SelfUpdateFixture, AQuietCheckShowsNothingButAnOffer)
{
    store::serveRelease (server, servedRelease ("0.2.5"));
    // Silence cannot be awaited, so an interactive check marks its end: it can start only once the
    // quiet one is over, and its alert must then be the only one in the record.
    ASSERT_TRUE (updater::check (false));
    ASSERT_TRUE (awaitIdleThenCheck());
    ASSERT_TRUE (awaitAlerts (1));
    EXPECT_EQ (shown->alerts.size(), 1u); // the second, interactive check's alone
    // Two requests show that the quiet check did ask the store and was not just skipped.
    EXPECT_EQ (updateChecks(), 2u);

    *shown = {};
    server.apiRoute ("GET", platform::names::updateEndpoint,
                     [] (const httplib::Request&, httplib::Response& response) { response.status = 503; });
    // The same marker is used for a failed quiet check: the one alert belongs to the interactive
    // check after it.
    ASSERT_TRUE (updater::check (false));
    ASSERT_TRUE (awaitIdleThenCheck());
    ASSERT_TRUE (awaitAlerts (1));
    EXPECT_EQ (shown->alerts.size(), 1u);

    *shown = {};
    store::serveRelease (server, servedRelease ("0.3.0"));
    // With a newer version served, the quiet check must speak up, and with an offer only.
    ASSERT_TRUE (updater::check (false));
    ASSERT_TRUE (awaitOffers (1));
    EXPECT_TRUE (shown->alerts.empty());
}

TEST_F (SelfUpdateFixture, TwoQuickChecksStartOne)
{
    store::serveRelease (server, servedRelease ("0.2.5"));

    // The message loop does not run between these calls, so the first check's result cannot be
    // handled in between and the refusals do not depend on timing.
    EXPECT_TRUE (updater::check (true));
    EXPECT_FALSE (updater::check (true));
    EXPECT_FALSE (updater::check (false));
    // Checks and installs block each other, not just their own kind.
    EXPECT_FALSE (updater::install (clientRelease (servedRelease ("0.3.0"))));

    ASSERT_TRUE (awaitAlerts (1));
    // The refused calls left no trace on the server: one check was sent and no download.
    EXPECT_EQ (updateChecks(), 1u);
    EXPECT_EQ (server.countRequests ("/files/update.run"), 0u);

    // Once the result is handled, the next check may run.
    EXPECT_TRUE (updater::check (true));
    // The record was not cleared, so the second check's alert makes the total 2.
    ASSERT_TRUE (awaitAlerts (2));
    EXPECT_EQ (updateChecks(), 2u);
}

TEST_F (SelfUpdateFixture, AnInstallBlocksChecksUntilItsResultIsHandled)
{
    auto release = clientRelease (servedRelease ("0.3.0"));
    // A digest that does not fit the file lets the download run and then fail, so the install ends
    // in an alert and starts no program.
    release.sha256 = juce::String::repeatedString ("0", 64);

    ASSERT_TRUE (updater::install (release));
    EXPECT_FALSE (updater::check (true));
    EXPECT_FALSE (updater::install (release));

    ASSERT_TRUE (awaitAlerts (1));
    // One download in all: the second install was refused before it asked for the file.
    EXPECT_EQ (server.countRequests ("/files/update.run"), 1u);
    EXPECT_EQ (updateChecks(), 0u);
}

TEST_F (SelfUpdateFixture, ANormalOfferInstallsOnlyWithItsFirstButton)
{
    store::serveRelease (server, servedRelease ("0.3.0"));
    ASSERT_TRUE (updater::check (true));
    ASSERT_TRUE (awaitOffers (1));

    // Refers into the vector, so it may be read only until the next offer arrives: appending can
    // move the elements.
    auto& offer = shown->offers[0];
    EXPECT_EQ (offer.title, "Update Orvo Velm");
    EXPECT_EQ (offer.buttons, juce::StringArray ({ "Install and restart", "Later" }));
    EXPECT_FALSE (offer.critical);

    // "Later" starts nothing: a check may run at once.
    shown->answers[0](0);
    // Works without pumping first, which shows that the answer itself left nothing running.
    EXPECT_TRUE (updater::check (true));
    ASSERT_TRUE (awaitOffers (2));
    EXPECT_EQ (server.countRequests ("/files/update.run"), 0u);

    // The second offer's first button. Only now may the download begin.
    shown->answers[1](1);
    ASSERT_TRUE (awaitQuitRequest());
    EXPECT_EQ (server.countRequests ("/files/update.run"), 1u);
    // The installer is a program of its own and may write its record some time after the quit
    // request, so the file has to be awaited.
    ASSERT_TRUE (pumpUntil ([] { return store::demoInstallerRecord().existsAsFile(); }));
}

TEST_F (SelfUpdateFixture, ACriticalOfferInstallsHoweverItIsClosed)
{
    auto release = servedRelease ("0.3.0");
    release.critical = true;
    release.notes = { "Fixes a security problem" };
    store::serveRelease (server, release);

    // A quiet check is enough to bring up a critical offer.
    ASSERT_TRUE (updater::check (false));
    ASSERT_TRUE (awaitOffers (1));

    auto& offer = shown->offers[0];
    // No "Later" here, so closing the dialog is the only other way out.
    EXPECT_EQ (offer.buttons, juce::StringArray ({ "Install and restart" }));
    EXPECT_TRUE (offer.critical);
    EXPECT_TRUE (offer.message.contains ("Fixes a security problem"));

    // The same 0 that means "Later" in a normal offer. For a critical one it must still start the
    // install.
    shown->answers[0](0);
    ASSERT_TRUE (awaitQuitRequest());
    EXPECT_TRUE (shown->alerts.empty());
    ASSERT_TRUE (pumpUntil ([] { return store::demoInstallerRecord().existsAsFile(); }));
}

/** A key that is not the store's, in a PEM file. */
std::string makeOtherKeyFile (const juce::File& folder)
{
    auto path = folder.getChildFile ("other.key").getFullPathName().toStdString();
    // An Ed25519 key, so that its signatures have the right form and fail only because they come
    // from another key.
    auto* key = EVP_PKEY_Q_keygen (nullptr, nullptr, "ED25519");
    auto* file = BIO_new_file (path.c_str(), "w");
    // The null tests come first, so the key is written only when both objects exist.
    auto written = key != nullptr && file != nullptr &&
                   PEM_write_bio_PrivateKey (file, key, nullptr, nullptr, 0, nullptr, nullptr) == 1;
    // Freeing the BIO closes the file, so the key is fully written before anyone reads it. Both
    // free functions accept null, so this one path also serves a failure above.
    BIO_free (file);
    EVP_PKEY_free (key);
    // An empty path tells the caller that no key file was made.
    return written ? path : std::string();
}

juce::String flippedSignature (const std::string& signature)
{
    juce::MemoryOutputStream bytes;
    juce::Base64::convertFromBase64 (bytes, signature);
    auto block = bytes.getMemoryBlock();
    // Flips the lowest bit of one byte, for example 0x41 to 0x40. The length stays the same, so
    // only the signature's mathematics can reveal the change. The index needs at least 11 decoded
    // bytes; an Ed25519 signature has 64.
    block[10] = (char) (block[10] ^ 0x01);
    return juce::Base64::toBase64 (block.getData(), block.getSize());
}

TEST_F (SelfUpdateFixture, AnInstallerThatFailsACheckIsNeverSavedOrStarted)
{
    const auto origin = juce::String (server.origin());
    const auto path = std::string ("/files/update.run");
    auto otherKey = makeOtherKeyFile (home.folder());
    ASSERT_FALSE (otherKey.empty());

    struct Case
    {
        const char* name;
        // Changes the release, the bytes the server will send, or both; everything it leaves alone
        // stays valid.
        std::function<void (updater::Release&, std::string& served)> change;
        juce::String message;
        // Whether the usual path is requested. Address and size are judged before the download, so
        // those cases expect false; "no such file" does too, because it asks for a different path.
        bool fileRequested;
    };

    // Each case breaks one thing. "A longer host" begins with the whole origin, so comparing the
    // start of the address is not enough. "Over the cap" is one byte above the limit. The wrong
    // digest has a proper form, 32 times "ab" making 64 hex digits, and 63 bytes are one short of
    // a signature.
    const Case cases[] = {
        { "another host", [] (auto& r, auto&) { r.url = "https://example.invalid/files/update.run"; },
          updater::texts::unexpectedAddress, false },
        { "plain http", [&] (auto& r, auto&) { r.url = origin.replace ("https://", "http://") + path; },
          updater::texts::unexpectedAddress, false },
        { "a longer host", [&] (auto& r, auto&) { r.url = origin + ".example.invalid" + path; },
          updater::texts::unexpectedAddress, false },
        { "the origin alone", [&] (auto& r, auto&) { r.url = origin; }, updater::texts::unexpectedAddress, false },
        { "over the cap", [] (auto& r, auto&) { r.length = updater::maxInstallerBytes + 1; }, updater::texts::tooLarge,
          false },
        { "no such file", [&] (auto& r, auto&) { r.url = origin + "/files/missing.run"; },
          "No connection to 127.0.0.1. Try again later.", false },
        { "one byte short", [] (auto&, auto& served) { served.pop_back(); }, updater::texts::incomplete, true },
        { "one byte long", [] (auto&, auto& served) { served += "\n"; }, updater::texts::incomplete, true },
        { "a wrong digest", [] (auto& r, auto&) { r.sha256 = juce::String::repeatedString ("ab", 32); },
          updater::texts::checksumMismatch, true },
        { "a bad signature", [] (auto& r, auto&) { r.edSignature = flippedSignature (r.edSignature.toStdString()); },
          updater::texts::notSigned, true },
        { "no signature", [] (auto& r, auto&) { r.edSignature = {}; }, updater::texts::notSigned, true },
        { "a short signature",
          [] (auto& r, auto&)
          { r.edSignature = juce::Base64::toBase64 (juce::String::repeatedString ("s", 63).toRawUTF8(), 63); },
          updater::texts::notSigned, true },
        { "another key's signature",
          [&] (auto& r, auto&) { r.edSignature = store::signWithKeyFile (otherKey, installer); },
          updater::texts::notSigned, true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        *shown = {};
        // Starts the request count at zero for each case.
        server.clearLog();

        // A fresh release and a fresh copy of the bytes for each case, so that changes do not add
        // up.
        auto release = clientRelease (store::signedRelease (server, "0.3.0", server.origin() + path, installer));
        auto served = installer;
        c.change (release, served);
        // Served after the change, so the server sends the altered bytes while the release still
        // describes the signed ones.
        store::serveFile (server, path, served);

        ASSERT_TRUE (updater::install (release));
        ASSERT_TRUE (awaitAlerts (1));
        EXPECT_EQ (shown->alerts[0].title, "Orvo Velm could not update");
        EXPECT_EQ (shown->alerts[0].message, c.message);
        EXPECT_EQ (shown->quitRequests, 0);
        EXPECT_EQ (server.countRequests (path), c.fileRequested ? 1u : 0u);
        // Holds for the cases that were downloaded too: a file that fails its checks must not
        // reach the folder.
        EXPECT_TRUE (savedInstallers().isEmpty());
    }

    // Looked at once for all cases, since the record would remain if one of them had started the
    // installer.
    EXPECT_FALSE (store::demoInstallerRecord().exists());
}

TEST_F (SelfUpdateFixture, AnEmptyDigestWithAGoodSignatureInstallsAndClearsOldInstallers)
{
    auto folder = AppPaths::updatesFolder();
    ASSERT_TRUE (folder.createDirectory());
    // An older installer, which must go, and beside it a file without the .run ending, which must
    // stay.
    ASSERT_TRUE (folder.getChildFile ("Orvo-Velm-0.2.4-Linux.run").replaceWithText ("old"));
    ASSERT_TRUE (folder.getChildFile ("notes.txt").replaceWithText ("kept"));

    auto release = clientRelease (servedRelease ("0.3.0"));
    // Without a digest to compare, the install still goes through because the signature fits the
    // bytes.
    release.sha256 = {};

    ASSERT_TRUE (updater::install (release));
    ASSERT_TRUE (awaitQuitRequest());
    EXPECT_TRUE (shown->alerts.empty());

    auto saved = folder.getChildFile ("Orvo-Velm-0.3.0-Linux.run");
    // Comparing the whole list shows both that the new file is there under its version's name and
    // that the old one is gone.
    ASSERT_EQ (savedInstallers(), juce::Array<juce::File> ({ saved }));
    EXPECT_EQ (saved.loadFileAsString().toStdString(), installer);
    EXPECT_TRUE (folder.getChildFile ("notes.txt").existsAsFile());

    // The saved file ran straight from its argument vector, so it was executable.
    ASSERT_TRUE (pumpUntil ([] { return store::demoInstallerRecord().existsAsFile(); }));
    // One line per argument, so this checks the switches' number, order and spelling.
    EXPECT_EQ (linesOf (store::demoInstallerRecord()), updater::installerSwitches());
}

TEST_F (SelfUpdateFixture, AFolderThatCannotBeWrittenIsReported)
{
    // A file where the updates folder belongs.
    ASSERT_TRUE (AppPaths::updatesFolder().getParentDirectory().createDirectory());
    // A plain file holds the folder's name, so the folder cannot be created. Its parent has to
    // exist first, or this file could not be written either.
    ASSERT_TRUE (AppPaths::updatesFolder().replaceWithText ("in the way"));

    // The release itself is in order, so saving is the step that fails.
    ASSERT_TRUE (updater::install (clientRelease (servedRelease ("0.3.0"))));
    ASSERT_TRUE (awaitAlerts (1));
    EXPECT_EQ (shown->alerts[0].title, "Orvo Velm could not update");
    EXPECT_EQ (shown->alerts[0].message, "The update could not be saved to disk.");
    EXPECT_EQ (shown->quitRequests, 0);
}

// The installer starts from where it was saved after its checks, so that folder must be one
// that only this user can change.
TEST_F (SelfUpdateFixture, AnUpdatesFolderOthersCanChangeIsMadePrivateFirst)
{
    auto folder = AppPaths::updatesFolder();
    // The mode is set separately below, because chmod is not narrowed by the process's umask as
    // the mode of a new folder is.
    ASSERT_TRUE (folder.createDirectory());
    ::chmod (folder.getFullPathName().toRawUTF8(), 0777);

    ASSERT_TRUE (updater::install (clientRelease (servedRelease ("0.3.0"))));
    ASSERT_TRUE (awaitQuitRequest());
    // The folder is tightened and used, not refused: the install finishes and the installer lies
    // in it.
    EXPECT_FALSE (platform::isChangeableByOthers (folder));
    EXPECT_TRUE (folder.getChildFile ("Orvo-Velm-0.3.0-Linux.run").existsAsFile());
    ASSERT_TRUE (pumpUntil ([] { return store::demoInstallerRecord().existsAsFile(); }));
}

// A link in place of the folder could lead anywhere: nothing is saved or started through it.
TEST_F (SelfUpdateFixture, AnUpdatesFolderThatIsALinkIsRefused)
{
    auto elsewhere = home.folder().getChildFile ("elsewhere");
    ASSERT_TRUE (elsewhere.createDirectory());
    ASSERT_TRUE (AppPaths::updatesFolder().getParentDirectory().createDirectory());
    // Called on the target; the argument is where the link goes. The updates folder's path now
    // leads to "elsewhere".
    ASSERT_TRUE (elsewhere.createSymbolicLink (AppPaths::updatesFolder(), true));

    ASSERT_TRUE (updater::install (clientRelease (servedRelease ("0.3.0"))));
    ASSERT_TRUE (awaitAlerts (1));
    EXPECT_EQ (shown->alerts[0].message, "The update could not be saved to disk.");
    EXPECT_EQ (shown->quitRequests, 0);
    // The target is an ordinary folder that could have taken the file, so its being empty shows
    // that the link itself was refused.
    EXPECT_TRUE (elsewhere.findChildFiles (juce::File::findFiles, false).isEmpty());
    EXPECT_FALSE (store::demoInstallerRecord().exists());
}

TEST_F (SelfUpdateFixture, AnInstallerTheSystemWillNotStartIsReported)
{
    // Without a "#!" line or a program header the system will not execute this text. It is signed
    // as it stands, so it passes the checks and fails only at the start.
    const std::string notAProgram = "neither a script nor a program\n";
    auto release = store::signedRelease (server, "0.3.0", server.origin() + "/files/update.run", notAProgram);
    store::serveFile (server, "/files/update.run", notAProgram);

    ASSERT_TRUE (updater::install (clientRelease (release)));
    ASSERT_TRUE (awaitAlerts (1));
    EXPECT_EQ (shown->alerts[0].title, "Orvo Velm could not update");
    EXPECT_EQ (shown->alerts[0].message, "Linux would not start the installer. Download the latest Orvo Velm from "
                                         "127.0.0.1/orvo-velm/ instead.");
    // The program must keep running when no installer took over.
    EXPECT_EQ (shown->quitRequests, 0);
}

TEST_F (SelfUpdateFixture, TheScheduleChecksQuietlyAfterItsDelayThenEveryPeriod)
{
    store::serveRelease (server, servedRelease ("0.3.0"));

    // The delay before the first check comes first, then the period between later ones.
    ASSERT_TRUE (updater::start (20, 200));
    EXPECT_FALSE (updater::start (20, 200));

    ASSERT_TRUE (awaitOffers (1)); // the delayed check
    // The first offer was never answered, so an open offer does not hold up later checks.
    ASSERT_TRUE (awaitOffers (2)); // the periodic one
    EXPECT_TRUE (shown->alerts.empty());
    // Ends the schedule before the check below.
    updater::stop();

    // The program runs the schedule once; stopping it lets a new one begin.
    ASSERT_TRUE (awaitIdleThenCheck());
    ASSERT_TRUE (awaitOffers (3));
    EXPECT_TRUE (updater::start (20, 200));
}

/** The program as built, against the store's demo routes. */
class DemoUpdateTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.start());
        // The port is known only once the server has started, and the routes and the site values
        // both need the finished origin.
        origin = "https://localhost:" + std::to_string (server.port());
        ASSERT_TRUE (store::addUpdateRoutes (server, origin));
        site::overrideForTesting ({ juce::String (origin), {}, {}, {} });
        updater::setPresenter (std::make_unique<FakePresenter> (shown));
    }

    void TearDown() override
    {
        updater::setPresenter (nullptr);
        server.stop();
        // The override holds for the whole process, so the built-in values must come back before
        // another test runs.
        site::restoreBuildValues();
    }

    TempHome home;
    store::Store server;
    std::string origin;
    std::shared_ptr<Shown> shown = std::make_shared<Shown>();
};

TEST_F (DemoUpdateTest, TheDemoReleaseDownloadsVerifiesStartsItsInstallerAndQuits)
{
    ASSERT_TRUE (updater::updatesEnabled());
    ASSERT_TRUE (updater::check (true));
    // An alert would mean failure; waiting for it as well makes the test fail at once, not after
    // the full minute.
    ASSERT_TRUE (pumpUntil ([&] { return ! shown->offers.empty() || ! shown->alerts.empty(); }));
    ASSERT_EQ (shown->offers.size(), 1u);
    EXPECT_TRUE (shown->offers[0].message.startsWith ("Orvo Velm 0.3.0 is ready. You have 0.2.5."));

    shown->answers[0](1);
    ASSERT_TRUE (pumpUntil ([&] { return shown->quitRequests > 0 || ! shown->alerts.empty(); }));
    // The message is read only if the assertion fails, that is, when there is an alert to read.
    ASSERT_TRUE (shown->alerts.empty()) << shown->alerts[0].message;
    EXPECT_EQ (shown->quitRequests, 1);
    EXPECT_EQ (server.countRequests (store::demoInstallerPath), 1u);

    ASSERT_TRUE (pumpUntil ([] { return store::demoInstallerRecord().existsAsFile(); }));
    // The switches are spelled out here, while the test above compares with the updater's own
    // list, so a change to that list is caught here.
    EXPECT_EQ (linesOf (store::demoInstallerRecord()),
               juce::StringArray ({ "/SILENT", "/SUPPRESSMSGBOXES", "/NORESTART", "/CLOSEAPPLICATIONS" }));
    EXPECT_TRUE (AppPaths::updatesFolder().getChildFile ("Orvo-Velm-0.3.0-Linux.run").existsAsFile());
}
} // namespace
} // namespace velm::test
