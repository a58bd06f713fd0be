/*
 * Compares the project's SHA-512 with published digests and with OpenSSL as an independent
 * reference. Messages go in either at once through Sha512::of or in pieces through update, with
 * finish giving the digest and readying the object for another message. Lengths, piece sizes and
 * start addresses vary, because errors in such code tend to hide at block edges.
 */
#include "crypto/Sha512.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <algorithm>
#include <random>
#include <string_view>
#include <vector>

namespace velm
{
namespace
{
juce::String hexOf (const Sha512::Digest& digest)
{
    // Group size 0 leaves out the spaces JUCE would put between bytes, to match the digests in the
    // table.
    return juce::String::toHexString (digest.data(), (int) digest.size(), 0);
}

Sha512::Digest opensslSha512 (const std::vector<uint8_t>& data)
{
    Sha512::Digest digest {};
    unsigned int length = 0;
    EVP_Digest (data.data(), data.size(), digest.data(), &length, EVP_sha512(), nullptr);
    return digest;
}
} // namespace

TEST (Sha512Test, StandardVectors)
{
    struct Case
    {
        std::string_view message;
        const char* digest;
    };

    // The third message is 112 bytes long. Its padding needs a marker byte and a 16-byte length,
    // which no longer fit in the 128-byte block, so a second block is processed.
    const Case cases[] = {
        { "", "cf83e1357eefb8bdf1542850d66d8007d620e4050b5715dc83f4a921d36ce9ce"
              "47d0d13c5d85f2b0ff8318d2877eec2f63b931bd47417a81a538327af927da3e" },
        { "abc", "ddaf35a193617abacc417349ae20413112e6fa4e89a97ea20a9eeee64b55d39a"
                 "2192992a274fc1a836ba3c23a3feebbd454d4423643ce80e2a9ac94fa54ca49f" },
        { "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopqrsmnopqrst"
          "nopqrstu",
          "8e959b75dae313da8cf4f72814fc143f8f7779c6eb9f7fa17299aeadb6889018"
          "501d289e4900f7e4331b99dec4b5433ac7d329eeb6dd26545e96e55b874be909" },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.message));
        EXPECT_EQ (hexOf (Sha512::of (reinterpret_cast<const uint8_t*> (c.message.data()), c.message.size())),
                   juce::String (c.digest));
    }
}

// Every length around the padding boundaries (111/112 bytes of a block) and across several
// blocks, fed in random pieces so that the partial-block buffer is exercised at every offset.
TEST (Sha512Test, PiecewiseFeedingMatchesOpenSslForEveryLengthUpToFiveBlocks)
{
    // A constant seed makes a failing length fail again with the same bytes and pieces.
    std::mt19937 random (512);
    // One object serves all 641 lengths, so each round also relies on finish having cleared the
    // previous message.
    Sha512 hash;

    for (size_t length = 0; length <= 5 * 128; ++length)
    {
        std::vector<uint8_t> data (length);
        for (auto& byte : data)
            byte = (uint8_t) random();

        for (size_t offset = 0; offset < length;)
        {
            // A piece has 0 to 199 bytes: it may be empty, stay within a block or cross into the
            // next. An empty one does not advance offset, and the loop simply draws again.
            auto piece = std::min (length - offset, (size_t) (random() % 200));
            hash.update (data.data() + offset, piece);
            offset += piece;
        }

        SCOPED_TRACE (length);
        ASSERT_EQ (hash.finish(), opensslSha512 (data));
    }
}

// Whole blocks are read straight from the caller's memory, wherever it starts, many at a time.
TEST (Sha512Test, LongMessagesAtAnyAlignmentMatchOpenSsl)
{
    std::mt19937 random (64);
    // The 8 spare bytes leave room for the shifted starts: offset 7 plus 38400 bytes ends at 38407
    // of 38408.
    std::vector<uint8_t> storage (300 * 128 + 8);
    for (auto& byte : storage)
        byte = (uint8_t) random();

    for (size_t offset = 0; offset < 8; ++offset)
    {
        // The first length is whole blocks only; the second leaves a tail of 77 bytes to be
        // buffered.
        for (size_t length : { (size_t) 128 * 300, (size_t) 128 * 299 + 77 })
        {
            SCOPED_TRACE (testing::Message() << "offset " << offset << ", length " << length);
            // OpenSSL gets its own copy, so only the code under test reads from the shifted
            // address.
            std::vector<uint8_t> copy (storage.begin() + (std::ptrdiff_t) offset,
                                       storage.begin() + (std::ptrdiff_t) (offset + length));
            EXPECT_EQ (Sha512::of (storage.data() + offset, length), opensslSha512 (copy));
        }
    }
}

TEST (Sha512Test, FinishStartsOver)
{
    const uint8_t abc[] = { 'a', 'b', 'c' };
    Sha512 hash;
    hash.update (abc, sizeof (abc));
    auto first = hash.finish();
    // Without a reset this would continue the first message and give the digest of "abcabc".
    hash.update (abc, sizeof (abc));

    EXPECT_EQ (hash.finish(), first);
}
} // namespace velm
