#include "core/SignInSupport.h"
#include "storage/AppPaths.h"
#include "storage/SecretStore.h"
#include "support/PrivateSessionBus.h"
#include "support/TempHome.h"
#include "tools/store/Replies.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>

// Against a real Secret Service: a GNOME Keyring on a session bus each test starts for itself.
namespace velm::test
{
namespace
{
juce::MemoryBlock bytesOf (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

juce::String textOf (const std::optional<juce::MemoryBlock>& secret)
{
    return secret ? secret->toString() : juce::String ("(nothing)");
}

juce::Array<juce::File> secretFiles()
{
    return AppPaths::appDataFolder().getChildFile ("secrets").findChildFiles (juce::File::findFiles, false, "*.bin");
}

/** Every file below `root` whose bytes contain `marker`. */
juce::StringArray filesContaining (const juce::File& root, const juce::String& marker)
{
    juce::StringArray found;

    for (auto& file : root.findChildFiles (juce::File::findFiles, true))
    {
        juce::MemoryBlock content;

        if (file.loadFileAsData (content) && content.toString().contains (marker))
            found.add (file.getFullPathName());
    }

    return found;
}

/** Sets the session bus address for the lifetime of the object. */
class ScopedBusAddress final
{
public:
    explicit ScopedBusAddress (const juce::String& address)
    {
        auto* current = std::getenv ("DBUS_SESSION_BUS_ADDRESS");
        hadAddress = current != nullptr;
        previous = hadAddress ? current : "";
        setenv ("DBUS_SESSION_BUS_ADDRESS", address.toRawUTF8(), 1);
    }

    ~ScopedBusAddress()
    {
        if (hadAddress)
            setenv ("DBUS_SESSION_BUS_ADDRESS", previous.c_str(), 1);
        else
            unsetenv ("DBUS_SESSION_BUS_ADDRESS");
    }

private:
    bool hadAddress = false;
    std::string previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedBusAddress)
};

class KeyringStoreTest : public ::testing::Test
{
protected:
    void TearDown() override { stopBus(); }

    void startBus (PrivateSessionBus::Options options = {}, const juce::String& name = "session-bus")
    {
        stopBus();
        bus = std::make_unique<PrivateSessionBus> (home.folder().getChildFile (name), options);
        ASSERT_TRUE (bus->isRunning());
    }

    // An open prompt is closed first, so that the call waiting for it ends with its keyring.
    void stopBus()
    {
        if (bus != nullptr)
            bus->endPrompts();

        SecretStore::useFiles();
        bus.reset();
    }

    TempHome home;
    std::unique_ptr<PrivateSessionBus> bus;
};

const juce::String firstTokens = R"({"access": "access-first", "refresh": "refresh-first", "access_expires_at": 1})";
const juce::String secondTokens = R"({"access": "access-second", "refresh": "refresh-second", "access_expires_at": 2})";
const juce::String library = R"({"library": {"items": [{"slug": "velm-verb-marker"}]}, "me": {}, "betas": null})";
} // namespace

TEST_F (KeyringStoreTest, SecretsAreWrittenReadAndRemovedThroughTheKeyringAndNeverReachAFile)
{
    startBus();
    auto choice = SecretStore::chooseStore();
    EXPECT_TRUE (choice.keyring);
    EXPECT_EQ (choice.description, "desktop keyring (Secret Service)");

    ASSERT_TRUE (SecretStore::writeSecret ("tokens", bytesOf (firstTokens)));
    ASSERT_TRUE (SecretStore::writeSecret ("tokens", bytesOf (secondTokens)));
    ASSERT_TRUE (SecretStore::writeSecret ("library", bytesOf (library)));
    EXPECT_EQ (textOf (SecretStore::readSecret ("tokens")), secondTokens);

    // Bytes come back exactly, whatever they are.
    const unsigned char raw[] = { 0x00, 0xff, 0x80, 0x0a, 0x00, 0x7f };
    ASSERT_TRUE (SecretStore::writeSecret ("raw", juce::MemoryBlock (raw, sizeof (raw))));
    EXPECT_EQ (SecretStore::readSecret ("raw"), juce::MemoryBlock (raw, sizeof (raw)));

    // The next start finds them in the keyring.
    EXPECT_TRUE (SecretStore::chooseStore().keyring);
    EXPECT_EQ (textOf (SecretStore::readSecret ("tokens")), secondTokens);
    EXPECT_EQ (textOf (SecretStore::readSecret ("library")), library);

    EXPECT_TRUE (secretFiles().isEmpty());

    for (auto* marker : { "access-first", "refresh-second", "velm-verb-marker" })
        EXPECT_EQ (filesContaining (home.folder(), marker), juce::StringArray()) << marker;

    EXPECT_TRUE (SecretStore::removeSecret ("tokens"));
    EXPECT_FALSE (SecretStore::readSecret ("tokens").has_value());
    EXPECT_TRUE (SecretStore::removeSecret ("never-written"));

    SecretStore::chooseStore();
    EXPECT_FALSE (SecretStore::readSecret ("tokens").has_value());
    EXPECT_EQ (textOf (SecretStore::readSecret ("library")), library);
}

TEST_F (KeyringStoreTest, SecretsInFilesMoveIntoTheKeyringOnTheFirstStartThatFindsOne)
{
    // An earlier run without a keyring kept its secrets in files, and one file is not ours to read.
    ASSERT_TRUE (SecretStore::writeSecret ("tokens", bytesOf (firstTokens)));
    ASSERT_TRUE (SecretStore::writeSecret ("library", bytesOf (library)));
    juce::File foreign (SecretStore::secretPath ("foreign"));
    ASSERT_TRUE (foreign.replaceWithText ("written by someone else"));

    startBus();
    auto choice = SecretStore::chooseStore();
    EXPECT_TRUE (choice.keyring);
    EXPECT_EQ (choice.moved, 2);
    EXPECT_EQ (choice.keptInFiles, 0);
    EXPECT_EQ (choice.description, "desktop keyring (Secret Service), moved 2 secrets from files");

    EXPECT_EQ (secretFiles(), juce::Array<juce::File> { foreign });
    EXPECT_EQ (textOf (SecretStore::readSecret ("tokens")), firstTokens);
    EXPECT_EQ (textOf (SecretStore::readSecret ("library")), library);

    auto next = SecretStore::chooseStore();
    EXPECT_EQ (next.moved, 0);
    EXPECT_EQ (textOf (SecretStore::readSecret ("tokens")), firstTokens);

    // They now live only in the keyring.
    SecretStore::useFiles();
    EXPECT_FALSE (SecretStore::readSecret ("tokens").has_value());
}

// The bus ends the connection of a sender whose message is too big, so the keyring takes the
// small secrets and fails on the large one in the middle.
TEST_F (KeyringStoreTest, AMoveThatFailsHalfWayLosesNothing)
{
    const auto large = juce::String::repeatedString ("0123456789", 20000);
    const std::pair<const char*, juce::String> secrets[] = {
        { "a-small", firstTokens },
        { "b-large", large },
        { "c-small", secondTokens },
    };

    for (auto& [name, text] : secrets)
        ASSERT_TRUE (SecretStore::writeSecret (name, bytesOf (text)));

    PrivateSessionBus::Options options;
    options.messageLimit = 65536;
    startBus (options);

    auto choice = SecretStore::chooseStore();
    EXPECT_TRUE (choice.keyring);
    EXPECT_EQ (choice.moved, 2);
    EXPECT_EQ (choice.keptInFiles, 1);
    EXPECT_TRUE (choice.description.endsWith (", 1 secret left in files, the keyring did not take them"));
    EXPECT_EQ (secretFiles(), juce::Array<juce::File> { juce::File (SecretStore::secretPath ("b-large")) });

    for (auto& [name, text] : secrets)
    {
        SCOPED_TRACE (name);
        EXPECT_EQ (textOf (SecretStore::readSecret (name)), text);
    }

    // The next start tries again and still loses nothing.
    auto next = SecretStore::chooseStore();
    EXPECT_EQ (next.keptInFiles, 1);
    EXPECT_EQ (textOf (SecretStore::readSecret ("b-large")), large);
}

TEST_F (KeyringStoreTest, FilesKeepTheSecretsWhenNoSecretServiceAnswers)
{
    {
        SCOPED_TRACE ("a session bus without a Secret Service");
        PrivateSessionBus::Options options;
        options.keyring = false;
        startBus (options);

        auto choice = SecretStore::chooseStore();
        EXPECT_FALSE (choice.keyring);
        EXPECT_EQ (choice.description, "AES-256-GCM files");
        ASSERT_TRUE (SecretStore::writeSecret ("tokens", bytesOf (firstTokens)));
        EXPECT_EQ (secretFiles().size(), 1);
        EXPECT_EQ (textOf (SecretStore::readSecret ("tokens")), firstTokens);
        stopBus();
    }

    {
        SCOPED_TRACE ("no session bus at all");
        ScopedBusAddress nowhere ("unix:path=" + home.folder().getChildFile ("no-bus").getFullPathName());

        auto choice = SecretStore::chooseStore();
        EXPECT_FALSE (choice.keyring);
        EXPECT_EQ (choice.description, "AES-256-GCM files");
        ASSERT_TRUE (SecretStore::writeSecret ("tokens", bytesOf (secondTokens)));
        EXPECT_EQ (textOf (SecretStore::readSecret ("tokens")), secondTokens);
    }
}

// A locked keyring asks its user to unlock it. Declined, or never answered within the wait,
// its secrets read as missing; the wait is short here, the prompt would wait for ever. A
// secret still in a file is not moved then, and is read from its file.
TEST_F (KeyringStoreTest, ALockedKeyringNobodyUnlocksReadsAsMissingWithinTheWait)
{
    struct Case
    {
        const char* what;
        bool silentPrompter;
    };

    // The prompt left open comes last: it stays open until its keyring stops.
    const Case cases[] = {
        { "the keyring has no way to ask, as when the user declines", false },
        { "nobody answers the prompt", true },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        PrivateSessionBus::Options options;
        options.silentPrompter = c.silentPrompter;
        startBus (options, c.silentPrompter ? "silent-bus" : "refusing-bus");

        ASSERT_TRUE (SecretStore::chooseStore().keyring);
        ASSERT_TRUE (SecretStore::writeSecret ("tokens", bytesOf (firstTokens)));
        ASSERT_TRUE (bus->lockKeyring());

        SecretStore::useFiles();
        ASSERT_TRUE (SecretStore::writeSecret ("library", bytesOf (library)));

        SecretStore::KeyringWaits waits;
        waits.answerMs = 300;
        auto choice = SecretStore::chooseStore (waits);
        EXPECT_TRUE (choice.keyring);
        EXPECT_EQ (choice.moved, 0);
        EXPECT_EQ (choice.keptInFiles, 1);
        EXPECT_TRUE (choice.description.endsWith (", 1 secret left in files, the keyring is locked"));

        EXPECT_FALSE (SecretStore::readSecret ("tokens").has_value());
        EXPECT_EQ (textOf (SecretStore::readSecret ("library")), library);

        // While a prompt waits, nothing else asks: a second prompt is what keyrings take worst.
        EXPECT_FALSE (SecretStore::writeSecret ("other", bytesOf (secondTokens)));
        EXPECT_TRUE (bus->keyringAnswers());
        EXPECT_EQ (secretFiles(), juce::Array<juce::File> { juce::File (SecretStore::secretPath ("library")) });

        stopBus();
        ASSERT_TRUE (SecretStore::removeSecret ("library"));
    }
}

class KeyringSessionTest : public SignInFixture
{
protected:
    void SetUp() override
    {
        SignInFixture::SetUp();
        bus = std::make_unique<PrivateSessionBus> (home.folder().getChildFile ("session-bus"),
                                                   PrivateSessionBus::Options {});
        ASSERT_TRUE (bus->isRunning());
        ASSERT_TRUE (SecretStore::chooseStore().keyring);
    }

    void TearDown() override
    {
        SecretStore::useFiles();
        bus.reset();
        SignInFixture::TearDown();
    }

    std::unique_ptr<PrivateSessionBus> bus;
};

TEST_F (KeyringSessionTest, SignOutAndASessionTheSiteEndsRemoveTheTokensFromTheKeyring)
{
    server.apiRoute ("GET", "/me", [] (const httplib::Request&, httplib::Response& response) {
        store::reply::json (response, 401, "{}");
    });

    for (bool signOut : { true, false })
    {
        SCOPED_TRACE (signOut ? "sign-out" : "the site ends the session");
        AuthSession session;
        session.storeTokens (tokenAnswer (store::TokenRegistry::shared().issueTokens(), 3600));
        EXPECT_TRUE (AuthSession().isSignedIn());
        EXPECT_TRUE (secretFiles().isEmpty());

        if (signOut)
            session.revoke();
        else
            EXPECT_EQ (session.get ("/me").status, 401);

        EXPECT_FALSE (session.isSignedIn());
        ASSERT_TRUE (SecretStore::chooseStore().keyring);
        EXPECT_FALSE (AuthSession().isSignedIn());
        EXPECT_FALSE (SecretStore::readSecret ("tokens").has_value());
    }
}
} // namespace velm::test
