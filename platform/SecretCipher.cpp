/*
 * Encrypts secrets into self-contained blobs with AES-256-GCM and opens them again. Both
 * directions call loadKey, which reads a random key from a file in the secrets folder and mixes it
 * through HKDF with the machine id and user id, so a blob opens only with the same key file and
 * the same identity. Only protectSecret may create that file; unprotectSecret fails when it is
 * missing. A blob is laid out as nonce, ciphertext, tag, and the two functions must agree on that
 * order. Keys are loaded afresh for each call and wiped when it returns.
 */
#include "platform/SecretCipher.h"

#include "platform/Folders.h"
#include "platform/Random.h"

#include <array>
#include <cerrno>
#include <fcntl.h>
#include <openssl/crypto.h>
#include <openssl/evp.h>
#include <openssl/kdf.h>
#include <sys/stat.h>
#include <unistd.h>

namespace velm::platform
{
namespace
{
constexpr size_t keySize = 32;
constexpr size_t nonceSize = 12;
constexpr size_t tagSize = 16;
// Covered by the tag but not stored in the blob, so both directions must supply the same text;
// changing it makes existing blobs fail to open.
constexpr const char* associatedData = "Orvo Velm";

using Key = std::array<unsigned char, keySize>;

// The destructor wipes the key on every way out of a function, early returns included.
struct WipedKey
{
    Key bytes {};
    ~WipedKey() { OPENSSL_cleanse (bytes.data(), bytes.size()); }
};

juce::File keyFile (const juce::File& folder)
{
    return folder.getChildFile ("key");
}

bool readKeyFile (const juce::File& file, Key& key)
{
    auto fd = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);

    if (fd < 0)
        return false;

    struct stat info {};
    // The checks use the open descriptor, not the path, so they describe the very file that is
    // read. The mask 077 refuses any group or other permission: 0600 leaves 0 and passes, 0640
    // leaves 040 and fails.
    auto ok = ::fstat (fd, &info) == 0 && S_ISREG (info.st_mode) && info.st_uid == getuid()
              && (info.st_mode & 077) == 0 && info.st_size == (off_t) keySize
              && ::read (fd, key.data(), keySize) == (ssize_t) keySize;
    ::close (fd);
    return ok;
}

// Made under a unique temporary name and linked into place, so two writers racing on the
// first secret agree on one key.
bool createKeyFile (const juce::File& file)
{
    WipedKey fresh;

    if (! randomBytes (fresh.bytes.data(), fresh.bytes.size()))
        return false;

    auto temporary = file.getFullPathName() + ".new" + juce::String ((int) getpid()) + "-"
                     + juce::String::toHexString (juce::Random().nextInt64());
    auto fd = ::open (temporary.toRawUTF8(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);

    if (fd < 0)
        return false;

    // The data is complete and synced before the file gets its final name, so a reader never finds
    // a half-written key there.
    auto ok = ::write (fd, fresh.bytes.data(), keySize) == (ssize_t) keySize && ::fsync (fd) == 0;
    ok = (::close (fd) == 0) && ok;
    // Unlike rename, link does not replace an existing file. EEXIST means another writer came
    // first, which counts as success because loadKey reads the file again and takes that writer's
    // key.
    ok = ok && (::link (temporary.toRawUTF8(), file.getFullPathName().toRawUTF8()) == 0 || errno == EEXIST);
    ::unlink (temporary.toRawUTF8());
    return ok;
}

bool deriveKey (const Key& fileKey, const SecretIdentity& identity, Key& derived)
{
    // The text is an input to the derived key, so altering its wording or the id's format would
    // make existing blobs unreadable.
    auto info = juce::String ("orvo-velm secret store, user ") + juce::String (identity.userId);
    auto* context = EVP_PKEY_CTX_new_id (EVP_PKEY_HKDF, nullptr);

    if (context == nullptr)
        return false;

    size_t length = derived.size();
    static const unsigned char emptySalt = 0;
    // Without a machine id the salt has length 0, but the pointer passed on is still a valid one.
    auto* salt = identity.machineId.getSize() > 0 ? static_cast<const unsigned char*> (identity.machineId.getData())
                                                  : &emptySalt;

    auto ok = EVP_PKEY_derive_init (context) > 0
              && EVP_PKEY_CTX_set_hkdf_md (context, EVP_sha256()) > 0
              && EVP_PKEY_CTX_set1_hkdf_salt (context, salt, (int) identity.machineId.getSize()) > 0
              && EVP_PKEY_CTX_set1_hkdf_key (context, fileKey.data(), (int) fileKey.size()) > 0
              && EVP_PKEY_CTX_add1_hkdf_info (context, reinterpret_cast<const unsigned char*> (info.toRawUTF8()),
                                              (int) info.getNumBytesAsUTF8()) > 0
              && EVP_PKEY_derive (context, derived.data(), &length) > 0
              && length == derived.size();
    EVP_PKEY_CTX_free (context);
    return ok;
}

bool loadKey (const SecretIdentity& identity, bool createWhenMissing, Key& derived)
{
    auto folder = secretsFolder();

    if (folder == juce::File())
        return false;

    WipedKey fileKey;
    auto file = keyFile (folder);

    if (! readKeyFile (file, fileKey.bytes))
    {
        // A key file that exists but was refused is left alone, since a new key in its place would
        // make the blobs made with the old one unreadable.
        if (! createWhenMissing || file.exists() || ! createKeyFile (file) || ! readKeyFile (file, fileKey.bytes))
            return false;
    }

    return deriveKey (fileKey.bytes, identity, derived);
}

struct CipherContext
{
    EVP_CIPHER_CTX* context = EVP_CIPHER_CTX_new();
    ~CipherContext() { EVP_CIPHER_CTX_free (context); }
};
} // namespace

void wipeMemory (void* data, size_t size)
{
    if (data != nullptr && size > 0)
        OPENSSL_cleanse (data, size);
}

SecretIdentity SecretIdentity::current()
{
    SecretIdentity identity;
    identity.userId = (uint32_t) getuid();

    juce::File machineIdFile ("/etc/machine-id");

    if (machineIdFile.existsAsFile())
    {
        // Trimming drops the file's trailing newline, which would otherwise become part of the
        // salt and change the key. When the file is absent, machineId stays empty.
        auto text = machineIdFile.loadFileAsString().trim();
        identity.machineId.append (text.toRawUTF8(), text.getNumBytesAsUTF8());
    }

    return identity;
}

std::optional<juce::MemoryBlock> protectSecret (const juce::MemoryBlock& plaintext, const SecretIdentity& identity)
{
    WipedKey key;

    if (! loadKey (identity, true, key.bytes))
        return std::nullopt;

    std::array<unsigned char, nonceSize> nonce {};

    if (! randomBytes (nonce.data(), nonce.size()))
        return std::nullopt;

    // GCM ciphertext is as long as its plaintext: a 5-byte secret gives 12 + 5 + 16 = 33 bytes,
    // with the tag at offset 17. An empty secret gives 28.
    juce::MemoryBlock blob (nonceSize + plaintext.getSize() + tagSize, true);
    auto* out = static_cast<unsigned char*> (blob.getData());
    std::memcpy (out, nonce.data(), nonceSize);

    CipherContext cipher;
    int length = 0;
    auto ok = cipher.context != nullptr
              && EVP_EncryptInit_ex (cipher.context, EVP_aes_256_gcm(), nullptr, key.bytes.data(), nonce.data()) == 1
              && EVP_EncryptUpdate (cipher.context, nullptr, &length,
                                    reinterpret_cast<const unsigned char*> (associatedData),
                                    (int) std::strlen (associatedData)) == 1;

    if (ok && plaintext.getSize() > 0)
        ok = EVP_EncryptUpdate (cipher.context, out + nonceSize, &length,
                                static_cast<const unsigned char*> (plaintext.getData()), (int) plaintext.getSize()) == 1;

    // The tag can be fetched only after the final step. That step writes no bytes in GCM, so both
    // calls can point at the tag's place.
    ok = ok && EVP_EncryptFinal_ex (cipher.context, out + nonceSize + plaintext.getSize(), &length) == 1
         && EVP_CIPHER_CTX_ctrl (cipher.context, EVP_CTRL_GCM_GET_TAG, (int) tagSize,
                                 out + nonceSize + plaintext.getSize()) == 1;

    if (! ok)
        return std::nullopt;

    return blob;
}

std::optional<juce::MemoryBlock> unprotectSecret (const juce::MemoryBlock& blob, const SecretIdentity& identity)
{
    // This also keeps the subtraction for cipherSize from wrapping round; exactly 28 bytes is a
    // valid blob holding an empty secret.
    if (blob.getSize() < nonceSize + tagSize)
        return std::nullopt;

    WipedKey key;

    if (! loadKey (identity, false, key.bytes))
        return std::nullopt;

    auto* in = static_cast<const unsigned char*> (blob.getData());
    auto cipherSize = blob.getSize() - nonceSize - tagSize;
    std::array<unsigned char, tagSize> tag {};
    std::memcpy (tag.data(), in + nonceSize + cipherSize, tagSize);

    // The extra byte keeps the buffer non-empty for an empty secret, so out is a real pointer;
    // setSize drops it at the end.
    juce::MemoryBlock plaintext (cipherSize + 1, true);
    auto* out = static_cast<unsigned char*> (plaintext.getData());

    CipherContext cipher;
    int length = 0;
    auto ok = cipher.context != nullptr
              && EVP_DecryptInit_ex (cipher.context, EVP_aes_256_gcm(), nullptr, key.bytes.data(), in) == 1
              && EVP_DecryptUpdate (cipher.context, nullptr, &length,
                                    reinterpret_cast<const unsigned char*> (associatedData),
                                    (int) std::strlen (associatedData)) == 1;

    if (ok && cipherSize > 0)
        ok = EVP_DecryptUpdate (cipher.context, out, &length, in + nonceSize, (int) cipherSize) == 1;

    // The final step compares the tag, so the tag must be set first. Until it succeeds the
    // decrypted bytes are unverified, which is why a failure wipes them and returns nothing.
    ok = ok && EVP_CIPHER_CTX_ctrl (cipher.context, EVP_CTRL_GCM_SET_TAG, (int) tagSize, tag.data()) == 1
         && EVP_DecryptFinal_ex (cipher.context, out + cipherSize, &length) == 1;

    if (! ok)
    {
        OPENSSL_cleanse (plaintext.getData(), plaintext.getSize());
        return std::nullopt;
    }

    plaintext.setSize (cipherSize);
    return plaintext;
}
} // namespace velm::platform
