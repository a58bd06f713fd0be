/*
 * Checks the file side of secret storage: where a secret lands, who may read it, and which damage
 * makes it read as nothing. Tests write through SecretStore, then inspect or alter the files
 * directly under a TempHome and read again. Reading needs the secret's file, the key file beside
 * it and the same user and machine identity. A failure of any of these shows up as an empty
 * optional, not as wrong bytes.
 */
#include "site/SiteConstants.h"
#include "platform/SecretCipher.h"
#include "storage/SecretStore.h"
#include "support/FileSizeLimit.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

namespace velm
{
namespace
{
// The length leaves out the terminating zero, so what is stored is exactly the text.
juce::MemoryBlock bytesOf (const juce::String& text)
{
    return juce::MemoryBlock (text.toRawUTF8(), text.getNumBytesAsUTF8());
}

int permissionsOf (const juce::File& file)
{
    // Zeroed first, so if stat fails the result is 0, which matches none of the expected modes.
    // The mask drops the file type bits.
    struct stat info {};
    stat (file.getFullPathName().toRawUTF8(), &info);
    return (int) (info.st_mode & 0777);
}

class SecretStoreTest : public ::testing::Test
{
protected:
    // Each test gets a new fixture and with it a new home, so no key or secret carries over.
    test::TempHome home;
};
} // namespace

TEST_F (SecretStoreTest, FileNameIsHexOfIdentifierSeparatorAndName)
{
    // The name is lower-case hex without gaps: 1f is the separator byte and 746f6b656e73 spells
    // "tokens". Stored secrets are found by this name, so changing the scheme would leave existing
    // files unread.
    auto path = juce::File (SecretStore::secretPath ("tokens"));
    auto expectedStem = juce::String::toHexString (site::appIdentifier().toRawUTF8(),
                                                   (int) site::appIdentifier().getNumBytesAsUTF8(), 0)
                        + "1f746f6b656e73";

    EXPECT_EQ (path.getFileName(), expectedStem + ".bin");
    EXPECT_TRUE (path.getFileName().endsWith ("1f746f6b656e73.bin"));
    EXPECT_EQ (path.getParentDirectory(), home.dataFolder().getChildFile ("secrets"));
}

TEST_F (SecretStoreTest, WritingTwiceLeavesOneFileWithSecondContentAndNoTemporary)
{
    ASSERT_TRUE (SecretStore::writeSecret ("tokens", bytesOf ("first")));
    ASSERT_TRUE (SecretStore::writeSecret ("tokens", bytesOf ("second")));

    auto read = SecretStore::readSecret ("tokens");
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->toString(), "second");

    auto secrets = home.dataFolder().getChildFile ("secrets");
    EXPECT_EQ (secrets.findChildFiles (juce::File::findFiles, false, "*.bin").size(), 1);
    // A leftover .tmp file would mean that a write did not finish its replacement step.
    EXPECT_TRUE (secrets.findChildFiles (juce::File::findFiles, false, "*.tmp").isEmpty());
}

TEST_F (SecretStoreTest, StoredBytesAreNotThePlaintext)
{
    ASSERT_TRUE (SecretStore::writeSecret ("library", bytesOf ("{\"access_token\":\"abc\"}")));

    // Loads the raw file instead of calling readSecret, which would undo the protection being
    // tested.
    juce::MemoryBlock onDisk;
    juce::File (SecretStore::secretPath ("library")).loadFileAsData (onDisk);
    EXPECT_FALSE (onDisk.toString().contains ("access_token"));
}

TEST_F (SecretStoreTest, FolderKeyAndSecretAreReadableByTheUserOnly)
{
    // In a new home this first write also creates the folder and the key, so all three modes come
    // from the store itself.
    ASSERT_TRUE (SecretStore::writeSecret ("tokens", bytesOf ("x")));

    auto secrets = home.dataFolder().getChildFile ("secrets");
    EXPECT_EQ (permissionsOf (secrets), 0700);
    EXPECT_EQ (permissionsOf (secrets.getChildFile ("key")), 0600);
    EXPECT_EQ (permissionsOf (juce::File (SecretStore::secretPath ("tokens"))), 0600);
}

TEST_F (SecretStoreTest, RemovingANeverWrittenSecretSucceeds)
{
    // Removal is about the end state: a secret that is already absent counts as success.
    EXPECT_TRUE (SecretStore::removeSecret ("never"));
}

TEST_F (SecretStoreTest, RemovedSecretReadsAsNothing)
{
    ASSERT_TRUE (SecretStore::writeSecret ("tokens", bytesOf ("x")));
    EXPECT_TRUE (SecretStore::removeSecret ("tokens"));
    EXPECT_FALSE (SecretStore::readSecret ("tokens").has_value());
}

TEST_F (SecretStoreTest, EmptyPlaintextRoundTrips)
{
    ASSERT_TRUE (SecretStore::writeSecret ("tokens", {}));
    auto read = SecretStore::readSecret ("tokens");
    // An empty secret and a missing one differ only here: the first has a value of size 0, the
    // second has no value.
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->getSize(), 0u);
}

// Files that are not a blob made by this user on this machine must read as missing.
TEST_F (SecretStoreTest, DamagedOrForeignFilesReadAsNothing)
{
    // Every damaged variant starts from a real stored blob or the same plaintext, so what makes it
    // unreadable is the one change named in its case.
    ASSERT_TRUE (SecretStore::writeSecret ("tokens", bytesOf ("a secret value")));
    juce::File file (SecretStore::secretPath ("tokens"));
    juce::MemoryBlock good;
    file.loadFileAsData (good);

    // Works on a copy, because good is used again for the shortened variants. Flipping a single
    // bit must make the whole secret unreadable, not return slightly altered text.
    auto tampered = good;
    static_cast<char*> (tampered.getData())[20] ^= 0x01;

    juce::MemoryBlock truncated (good.getData(), good.getSize() - 1);
    juce::MemoryBlock tooShort (good.getData(), 10);

    auto otherMachine = platform::SecretIdentity::current();
    // Only the machine id is replaced and the user id stays current; the other variant does the
    // reverse. Each therefore proves that its own field is bound to the blob.
    otherMachine.machineId = bytesOf ("another-machine-id");
    auto foreignMachine = platform::protectSecret (bytesOf ("a secret value"), otherMachine);
    ASSERT_TRUE (foreignMachine.has_value());

    auto otherUser = platform::SecretIdentity::current();
    otherUser.userId += 1;
    auto foreignUser = platform::protectSecret (bytesOf ("a secret value"), otherUser);
    ASSERT_TRUE (foreignUser.has_value());

    struct Case
    {
        const char* what;
        juce::MemoryBlock content;
    };

    const Case cases[] = {
        { "empty file", {} },
        { "one bit changed", tampered },
        { "truncated", truncated },
        { "shorter than nonce and tag", tooShort },
        { "plain text", bytesOf ("{\"access_token\":\"abc\"}") },
        { "another machine id", *foreignMachine },
        { "another user id", *foreignUser },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        // Overwrites the same path each time, so name and folder stay right and only the content
        // can cause the refusal.
        ASSERT_TRUE (file.replaceWithData (c.content.getData(), c.content.getSize()));
        EXPECT_FALSE (SecretStore::readSecret ("tokens").has_value());
    }
}

TEST_F (SecretStoreTest, AnotherKeyFileReadsAsNothing)
{
    ASSERT_TRUE (SecretStore::writeSecret ("tokens", bytesOf ("x")));
    auto keyFile = home.dataFolder().getChildFile ("secrets").getChildFile ("key");
    // The secret's own file is left intact, which shows that its content alone is not enough to
    // recover the text.
    ASSERT_TRUE (keyFile.deleteFile());

    EXPECT_FALSE (SecretStore::readSecret ("tokens").has_value());
}

TEST_F (SecretStoreTest, FailedWriteLeavesThePreviousFile)
{
    ASSERT_TRUE (SecretStore::writeSecret ("tokens", bytesOf ("kept")));
    auto secrets = home.dataFolder().getChildFile ("secrets");

    {
        // The limit holds only within these braces, so the read afterwards runs under normal
        // conditions. The old content must survive, and the failed attempt must also clear away
        // its temporary file.
        test::ScopedFileSizeLimit full (8);
        EXPECT_FALSE (SecretStore::writeSecret ("tokens", bytesOf ("lost")));
    }

    auto read = SecretStore::readSecret ("tokens");
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->toString(), "kept");
    EXPECT_TRUE (secrets.findChildFiles (juce::File::findFiles, false, "*.tmp").isEmpty());
}
} // namespace velm
