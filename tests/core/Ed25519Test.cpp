/*
 * Checks verifyEd25519 against published signatures and against OpenSSL. Fixed hex vectors, or key
 * pairs and messages drawn from a seeded generator, become byte vectors that pass through the
 * small wrapper verifies. Genuine signatures must be accepted, and the same data with a changed
 * message, signature or key must be refused. OpenSSL serves as the signer for random cases and as
 * a second opinion on the fixed ones, so a wrong test vector shows up separately from a wrong
 * verifier.
 */
#include "crypto/Ed25519.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <iterator>
#include <memory>
#include <random>
#include <string>
#include <string_view>
#include <vector>

namespace velm
{
namespace
{
using Bytes = std::vector<uint8_t>;

Bytes fromHex (std::string_view hex)
{
    Bytes bytes;
    // Two digits make one byte: "af82" gives 0xaf at i = 0 and 0x82 at i = 2. The bound i + 1 <
    // size leaves out a single trailing digit, and an empty text gives an empty vector.
    for (size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back ((uint8_t) std::stoi (std::string (hex.substr (i, 2)), nullptr, 16));
    return bytes;
}

bool verifies (const Bytes& message, const Bytes& signature, const Bytes& publicKey)
{
    // Only the message travels with a length. The signature and the key go in as bare pointers, so
    // callers must hand over 64 and 32 bytes.
    return verifyEd25519 (message.data(), message.size(), signature.data(), publicKey.data());
}

struct PkeyDeleter
{
    void operator() (EVP_PKEY* key) const { EVP_PKEY_free (key); }
};

struct MdContextDeleter
{
    void operator() (EVP_MD_CTX* context) const { EVP_MD_CTX_free (context); }
};

using PkeyPointer = std::unique_ptr<EVP_PKEY, PkeyDeleter>;
using MdContextPointer = std::unique_ptr<EVP_MD_CTX, MdContextDeleter>;

/** The reference: OpenSSL's own Ed25519, for a key pair made from a 32-byte secret. */
struct OpenSslKeyPair
{
    explicit OpenSslKeyPair (const Bytes& secret)
        : key (EVP_PKEY_new_raw_private_key (EVP_PKEY_ED25519, nullptr, secret.data(), secret.size()))
    {
        // Both members exist by now: key was made in the initialiser list and publicKey got its 32
        // bytes from its default initialiser. The length goes in as the room available and comes
        // back as the bytes written.
        size_t length = publicKey.size();
        EVP_PKEY_get_raw_public_key (key.get(), publicKey.data(), &length);
    }

    Bytes sign (const Bytes& message) const
    {
        Bytes signature (64);
        size_t length = signature.size();
        MdContextPointer context (EVP_MD_CTX_new());
        // The digest argument stays null because Ed25519 does its own hashing. For the same reason
        // the message is signed in one call and not fed in pieces.
        EVP_DigestSignInit (context.get(), nullptr, nullptr, nullptr, key.get());
        EVP_DigestSign (context.get(), signature.data(), &length, message.data(), message.size());
        return signature;
    }

    PkeyPointer key;
    Bytes publicKey = Bytes (32);
};

bool opensslVerifies (const Bytes& message, const Bytes& signature, const Bytes& publicKey)
{
    PkeyPointer key (EVP_PKEY_new_raw_public_key (EVP_PKEY_ED25519, nullptr, publicKey.data(), publicKey.size()));
    MdContextPointer context (EVP_MD_CTX_new());
    // The null test comes first, so a key OpenSSL would not build ends here as a refusal.
    // Comparing with 1 matters, as OpenSSL may report an error with a negative value, which would
    // otherwise count as true.
    return key != nullptr && EVP_DigestVerifyInit (context.get(), nullptr, nullptr, nullptr, key.get()) == 1
           && EVP_DigestVerify (context.get(), signature.data(), signature.size(), message.data(), message.size())
                  == 1;
}

Bytes randomBytes (std::mt19937& random, size_t count)
{
    Bytes bytes (count);
    // One draw per byte, of which the low eight bits are kept. The number of draws therefore
    // depends on count, and changing it shifts all later random values of a test.
    for (auto& byte : bytes)
        byte = (uint8_t) random();
    return bytes;
}

// Works on its own copy, so the caller's bytes stay as they were. Bits count from the lowest of
// byte 0: bit 255 is mask 0x80 in byte 31. The bit must lie inside the vector, which therefore
// cannot be empty.
Bytes withBitFlipped (Bytes bytes, size_t bit)
{
    bytes[bit / 8] ^= (uint8_t) (1u << (bit % 8));
    return bytes;
}

struct RfcVector
{
    const char* name;
    std::string_view secretKey;
    std::string_view publicKey;
    std::string_view message;
    std::string_view signature;
};

// RFC 8032, section 7.1.
const RfcVector rfcVectors[] = {
    { "TEST 1", "9d61b19deffd5a60ba844af492ec2cc44449c5697b326919703bac031cae7f60",
      "d75a980182b10ab7d54bfed3c964073a0ee172f3daa62325af021a68f707511a", "",
      "e5564300c360ac729086e2cc806e828a84877f1eb8e5d974d873e06522490155"
      "5fb8821590a33bacc61e39701cf9b46bd25bf5f0595bbe24655141438e7a100b" },
    { "TEST 2", "4ccd089b28ff96da9db6c346ec114e0f5b8a319f35aba624da8cf6ed4fb8a6fb",
      "3d4017c3e843895a92b70aa74d1b7ebc9c982ccf2ec4968cc0cd55f12af4660c", "72",
      "92a009a9f0d4cab8720e820b5f642540a2b27b5416503f8fb3762223ebdb69da"
      "085ac1e43e15996e458f3613d0f11d8c387b2eaeb4302aeeb00d291612bb0c00" },
    { "TEST 3", "c5aa8df43f9f837bedb7442f31dcb7b166d38535076f094b85ce3a2e0b4458f7",
      "fc51cd8e6218a1a38da47ed00230f0580816ed13ba3303ac5deb911548908025", "af82",
      "6291d657deec24024827e69c3abe01a30ce548a284743a445e3680d7db5ac3ac"
      "18ff9b538d16f290ae67f760984dc6594a7c15e9716ed28dc027beceea1ec40a" },
    { "TEST SHA(abc)", "833fe62409237b9d62ec77587520911e9a759cec1d19755b7da901b96dca3d42",
      "ec172b93ad5e563bf4932c70e1245034c35467ef2efd4d64ebf819683467e2bf",
      "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
      "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f",
      "dc2a4459e7369633a52b1bf277839a00201009a3efbf3ecb69bea2186c26b589"
      "09351fc9ac90b3ecfdfbc7c66431e0303dca179c138ac17ad9bef1177331a704" },
};

struct SignedMessage
{
    Bytes message, signature, publicKey;
};

SignedMessage rfcVector (size_t index)
{
    const auto& v = rfcVectors[index];
    return { fromHex (v.message), fromHex (v.signature), fromHex (v.publicKey) };
}

SignedMessage signedByOpenSsl (std::mt19937& random, size_t messageLength)
{
    // The secret is drawn before the message. Swapping the two would keep the test valid but
    // change every case the seed produces.
    OpenSslKeyPair pair (randomBytes (random, 32));
    auto message = randomBytes (random, messageLength);
    auto signature = pair.sign (message);
    return { message, signature, pair.publicKey };
}
} // namespace

TEST (Ed25519Test, RfcVectorsVerifyAndAgreeWithOpenSsl)
{
    for (const auto& v : rfcVectors)
    {
        SCOPED_TRACE (v.name);
        auto message = fromHex (v.message);
        auto signature = fromHex (v.signature);
        auto publicKey = fromHex (v.publicKey);

        // Ed25519 signing is deterministic, so OpenSSL must reproduce the key and the signature exactly.
        OpenSslKeyPair pair (fromHex (v.secretKey));
        EXPECT_EQ (pair.publicKey, publicKey);
        EXPECT_EQ (pair.sign (message), signature);
        EXPECT_TRUE (opensslVerifies (message, signature, publicKey));

        EXPECT_TRUE (verifies (message, signature, publicKey));
    }
}

TEST (Ed25519Test, EmptyMessageMayComeWithoutABuffer)
{
    // Vector 0 is the one with an empty message; the assertion guards against a reordered table.
    auto empty = rfcVector (0);
    ASSERT_TRUE (empty.message.empty());

    EXPECT_TRUE (verifyEd25519 (nullptr, 0, empty.signature.data(), empty.publicKey.data()));
}

// Sanitizer builds run the same table, shorter, since each verification costs several times more there.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr int randomCaseCount = 400;
#elif defined(__has_feature)
 #if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer)
// The feature test sits in its own nested condition because a preprocessor that lacks
// __has_feature could not parse a call to it, even behind a defined() check on the same line.
constexpr int randomCaseCount = 400;
 #else
constexpr int randomCaseCount = 3000;
 #endif
#else
constexpr int randomCaseCount = 3000;
#endif

// Random keys and messages of up to a few blocks, every tenth longer. Every fourth case is also
// tampered with, in turn: another key, then one flipped bit of the message, of R and of S.
TEST (Ed25519Test, RandomKeysAndMessagesSignedByOpenSslVerify)
{
    // A fixed seed makes a failing case number come back with the same key and message on the next
    // run.
    std::mt19937 random (25519);
    auto previousKey = fromHex (rfcVectors[0].publicKey);

    for (int i = 0; i < randomCaseCount; ++i)
    {
        // Cases 0, 10, 20 and so on get 1 to 4096 bytes, the others 1 to 300. The added 1 rules
        // out length 0, which would make the modulus 8 * length below zero.
        auto length = 1 + (size_t) (random() % (i % 10 == 0 ? 4096 : 300));
        auto s = signedByOpenSsl (random, length);
        SCOPED_TRACE ("case " + std::to_string (i) + ", message length " + std::to_string (length));

        ASSERT_TRUE (verifies (s.message, s.signature, s.publicKey));

        if (i % 4 == 0)
        {
            auto tampered = s;
            // Only multiples of 4 arrive here, so dividing first is what makes the kinds rotate: i
            // = 0, 4, 8, 12 give 0, 1, 2, 3, and i = 16 starts over.
            switch ((i / 4) % 4)
            {
                case 0:
                    tampered.publicKey = previousKey;
                    break;
                case 1:
                    tampered.message = withBitFlipped (s.message, random() % (8 * length));
                    break;
                case 2:
                    // R fills the first 32 bytes of the signature, bits 0 to 255; S fills the
                    // rest, bits 256 to 511.
                    tampered.signature = withBitFlipped (s.signature, random() % 256);
                    break;
                default:
                    tampered.signature = withBitFlipped (s.signature, 256 + random() % 256);
                    break;
            }
            EXPECT_FALSE (verifies (tampered.message, tampered.signature, tampered.publicKey));
        }

        // Updated after the tampering above, so that case 0 there sees the key of the preceding
        // round, or the RFC key when i is 0.
        previousKey = s.publicKey;
    }
}

TEST (Ed25519Test, EveryFlippedBitOfMessageROrSFails)
{
    // This vector has the two-byte message af82, so the loops try 16 message bits and 512
    // signature bits.
    auto s = rfcVector (2);

    for (size_t bit = 0; bit < 8 * s.message.size(); ++bit)
        EXPECT_FALSE (verifies (withBitFlipped (s.message, bit), s.signature, s.publicKey)) << "message bit " << bit;

    for (size_t bit = 0; bit < 8 * s.signature.size(); ++bit)
        EXPECT_FALSE (verifies (s.message, withBitFlipped (s.signature, bit), s.publicKey))
            << (bit < 256 ? "R bit " : "S bit ") << bit % 256;
}

TEST (Ed25519Test, AnotherKeyFails)
{
    for (size_t i = 0; i < std::size (rfcVectors); ++i)
    {
        auto s = rfcVector (i);
        // The modulo pairs the last vector with the key of the first, so the index stays inside
        // the table.
        auto otherKey = rfcVector ((i + 1) % std::size (rfcVectors)).publicKey;
        EXPECT_FALSE (verifies (s.message, s.signature, otherKey)) << rfcVectors[i].name;
    }

    // Each flipped bit gives either another point (the top bit gives -A) or no point at all.
    auto s = rfcVector (0);
    for (size_t bit = 0; bit < 256; ++bit)
        EXPECT_FALSE (verifies (s.message, s.signature, withBitFlipped (s.publicKey, bit))) << "key bit " << bit;
}

TEST (Ed25519Test, LastByteOfSOf32OrMoreFails)
{
    auto s = rfcVector (1);
    // A valid S is below the group order, slightly more than 2^252, and is stored lowest byte
    // first. Its last byte is therefore far below 32, and a value of 32 or more puts S out of
    // range.
    ASSERT_LT (s.signature[63], 32);

    for (int lastByte : { 32, 33, 0x5f, 0x80, 0xe0, 0xff })
    {
        SCOPED_TRACE (lastByte);
        auto signature = s.signature;
        signature[63] = (uint8_t) lastByte;
        EXPECT_FALSE (verifies (s.message, signature, s.publicKey));

        // Setting only the high bits keeps S below 2^256; the range check alone must refuse it.
        signature[63] = (uint8_t) (s.signature[63] | (lastByte & 0xe0));
        EXPECT_FALSE (verifies (s.message, signature, s.publicKey));
    }
}

TEST (Ed25519Test, KeyThatIsNotAPointFails)
{
    // y values for which (y^2 - 1) / (d y^2 + 1) has no square root, with either sign bit;
    // the last is y = p + 2, a non-canonical 2.
    const char* keys[] = {
        "0200000000000000000000000000000000000000000000000000000000000000",
        "0200000000000000000000000000000000000000000000000000000000000080",
        "0700000000000000000000000000000000000000000000000000000000000000",
        "0b00000000000000000000000000000000000000000000000000000000000080",
        "efffffffffffffffffffffffffffffffffffffffffffffffffffffffffffff7f",
    };

    auto s = rfcVector (0);
    for (const auto* hex : keys)
    {
        SCOPED_TRACE (hex);
        auto key = fromHex (hex);
        // OpenSSL has to refuse the key too, which confirms that the key is bad and not merely
        // unknown to our verifier. Message and signature are genuine.
        EXPECT_FALSE (opensslVerifies (s.message, s.signature, key));
        EXPECT_FALSE (verifies (s.message, s.signature, key));
    }
}
} // namespace velm
