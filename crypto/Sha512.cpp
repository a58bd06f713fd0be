#include "crypto/Sha512.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace velm
{
namespace
{
constexpr std::array<uint64_t, 80> roundConstants {
    0x428a2f98d728ae22ULL, 0x7137449123ef65cdULL, 0xb5c0fbcfec4d3b2fULL, 0xe9b5dba58189dbbcULL,
    0x3956c25bf348b538ULL, 0x59f111f1b605d019ULL, 0x923f82a4af194f9bULL, 0xab1c5ed5da6d8118ULL,
    0xd807aa98a3030242ULL, 0x12835b0145706fbeULL, 0x243185be4ee4b28cULL, 0x550c7dc3d5ffb4e2ULL,
    0x72be5d74f27b896fULL, 0x80deb1fe3b1696b1ULL, 0x9bdc06a725c71235ULL, 0xc19bf174cf692694ULL,
    0xe49b69c19ef14ad2ULL, 0xefbe4786384f25e3ULL, 0x0fc19dc68b8cd5b5ULL, 0x240ca1cc77ac9c65ULL,
    0x2de92c6f592b0275ULL, 0x4a7484aa6ea6e483ULL, 0x5cb0a9dcbd41fbd4ULL, 0x76f988da831153b5ULL,
    0x983e5152ee66dfabULL, 0xa831c66d2db43210ULL, 0xb00327c898fb213fULL, 0xbf597fc7beef0ee4ULL,
    0xc6e00bf33da88fc2ULL, 0xd5a79147930aa725ULL, 0x06ca6351e003826fULL, 0x142929670a0e6e70ULL,
    0x27b70a8546d22ffcULL, 0x2e1b21385c26c926ULL, 0x4d2c6dfc5ac42aedULL, 0x53380d139d95b3dfULL,
    0x650a73548baf63deULL, 0x766a0abb3c77b2a8ULL, 0x81c2c92e47edaee6ULL, 0x92722c851482353bULL,
    0xa2bfe8a14cf10364ULL, 0xa81a664bbc423001ULL, 0xc24b8b70d0f89791ULL, 0xc76c51a30654be30ULL,
    0xd192e819d6ef5218ULL, 0xd69906245565a910ULL, 0xf40e35855771202aULL, 0x106aa07032bbd1b8ULL,
    0x19a4c116b8d2d0c8ULL, 0x1e376c085141ab53ULL, 0x2748774cdf8eeb99ULL, 0x34b0bcb5e19b48a8ULL,
    0x391c0cb3c5c95a63ULL, 0x4ed8aa4ae3418acbULL, 0x5b9cca4f7763e373ULL, 0x682e6ff3d6b2b8a3ULL,
    0x748f82ee5defb2fcULL, 0x78a5636f43172f60ULL, 0x84c87814a1f0ab72ULL, 0x8cc702081a6439ecULL,
    0x90befffa23631e28ULL, 0xa4506cebde82bde9ULL, 0xbef9a3f7b2c67915ULL, 0xc67178f2e372532bULL,
    0xca273eceea26619cULL, 0xd186b8c721c0c207ULL, 0xeada7dd6cde0eb1eULL, 0xf57d4f7fee6ed178ULL,
    0x06f067aa72176fbaULL, 0x0a637dc5a2c898a6ULL, 0x113f9804bef90daeULL, 0x1b710b35131c471bULL,
    0x28db77f523047d84ULL, 0x32caab7b40c72493ULL, 0x3c9ebe0a15c9bebcULL, 0x431d67c49c100d4cULL,
    0x4cc5d4becb3e42b6ULL, 0x597f299cfc657e2aULL, 0x5fcb6fab3ad6faecULL, 0x6c44198c4a475817ULL,
};

constexpr std::array<uint64_t, 8> initialState { 0x6a09e667f3bcc908ULL, 0xbb67ae8584caa73bULL, 0x3c6ef372fe94f82bULL,
                                                 0xa54ff53a5f1d36f1ULL, 0x510e527fade682d1ULL, 0x9b05688c2b3e6c1fULL,
                                                 0x1f83d9abfb41bd6bULL, 0x5be0cd19137e2179ULL };

constexpr size_t blockSize = 128;

uint64_t loadBigEndian (const uint8_t* bytes)
{
    uint64_t value;
    std::memcpy (&value, bytes, sizeof (value));
    return std::endian::native == std::endian::little ? __builtin_bswap64 (value) : value;
}

void storeBigEndian (uint64_t value, uint8_t* bytes)
{
    for (int i = 7; i >= 0; --i)
    {
        bytes[i] = (uint8_t) value;
        value >>= 8;
    }
}

// Two consecutive words of the message schedule, computed together: the schedule's nearest
// dependency is two words back, so each pair needs only the pairs before it.
using WordPair = uint64_t __attribute__ ((vector_size (16)));

inline WordPair rotateRight (WordPair x, int n)
{
    return (x >> n) | (x << (64 - n));
}

WordPair loadPair (const uint64_t* words)
{
    WordPair pair;
    std::memcpy (&pair, words, sizeof (pair));
    return pair;
}

void storePair (WordPair pair, uint64_t* words)
{
    std::memcpy (words, &pair, sizeof (pair));
}

// One round of the compression. Callers rotate the roles of the eight working words, eight
// rounds at a time, instead of moving them along after every round. The sums are grouped so
// that the new e and a wait on as few additions as possible after the rotations; `ab` carries
// a ^ b into the next round, where it is b ^ c of the majority function.
inline void compressionRound (uint64_t a, uint64_t b, uint64_t& d, uint64_t e, uint64_t f, uint64_t g, uint64_t& h,
                              uint64_t constantPlusWord, uint64_t& ab)
{
    auto hk = h + constantPlusWord;
    auto dk = d + hk;
    auto choice = g ^ (e & (f ^ g));
    auto sum1 = std::rotr (e, 14) ^ std::rotr (e, 18) ^ std::rotr (e, 41);
    d = (dk + choice) + sum1;

    auto bc = ab;
    ab = a ^ b;
    auto majority = (ab & bc) ^ b;
    auto sum0 = std::rotr (a, 28) ^ std::rotr (a, 34) ^ std::rotr (a, 39);
    h = ((hk + choice) + sum1) + (majority + sum0);
}

// Schedule words t .. t + 7 (t >= 16), each with its round constant added, from the window of
// the last sixteen words held as eight pairs.
inline void extendSchedule (std::array<WordPair, 8>& window, uint64_t* constantPlusWord, size_t t)
{
#pragma GCC unroll 4
    for (size_t u = t; u < t + 8; u += 2)
    {
        auto& w16 = window[(u / 2) & 7]; // words u - 16, u - 15; replaced by u, u + 1
        auto w14 = window[(u / 2 + 1) & 7];
        auto w8 = window[(u / 2 + 4) & 7];
        auto w6 = window[(u / 2 + 5) & 7];
        auto w2 = window[(u / 2 + 7) & 7];
        WordPair w15 = __builtin_shufflevector (w16, w14, 1, 2);
        WordPair w7 = __builtin_shufflevector (w8, w6, 1, 2);

        auto s0 = rotateRight (w15, 1) ^ rotateRight (w15, 8) ^ (w15 >> 7);
        auto s1 = rotateRight (w2, 19) ^ rotateRight (w2, 61) ^ (w2 >> 6);
        w16 = w16 + s0 + w7 + s1;
        storePair (w16 + loadPair (roundConstants.data() + u), constantPlusWord + u);
    }
}

// The rotations are the heart of the rounds: where the processor has BMI2 (x86-64-v3), the
// clone built for it rotates words without copying them first; with AVX-512 (x86-64-v4) the
// schedule's pairs rotate in one instruction too. ThreadSanitizer cannot run the clone
// chooser, which the loader calls before the sanitizer is ready.
#if defined(__has_feature)
    #if __has_feature(thread_sanitizer)
        #define VELM_SHA512_NO_CLONES 1
    #endif
#endif
#if defined(__SANITIZE_THREAD__)
    #define VELM_SHA512_NO_CLONES 1
#endif

#if defined(__x86_64__) && ! defined(VELM_SHA512_NO_CLONES)
    #define VELM_SHA512_CLONES __attribute__ ((target_clones ("arch=x86-64-v4", "arch=x86-64-v3", "default")))
#else
    #define VELM_SHA512_CLONES
#endif

VELM_SHA512_CLONES void compressBlocks (std::array<uint64_t, 8>& state, const uint8_t* blocks, size_t count)
{
    for (; count > 0; --count, blocks += 128)
    {
        alignas (16) uint64_t constantPlusWord[80];
        std::array<WordPair, 8> window;

        for (size_t j = 0; j < 8; ++j)
        {
            window[j] = WordPair { loadBigEndian (blocks + 16 * j), loadBigEndian (blocks + 16 * j + 8) };
            storePair (window[j] + loadPair (roundConstants.data() + 2 * j), constantPlusWord + 2 * j);
        }

        auto a = state[0], b = state[1], c = state[2], d = state[3];
        auto e = state[4], f = state[5], g = state[6], h = state[7];
        auto ab = b ^ c;

        // The schedule runs sixteen words ahead of the rounds, interleaved with them, so that
        // its own chain of dependencies overlaps the rounds' instead of preceding them.
#pragma GCC unroll 10
        for (size_t i = 0; i < 80; i += 8)
        {
            if (i < 64)
                extendSchedule (window, constantPlusWord, i + 16);

            compressionRound (a, b, d, e, f, g, h, constantPlusWord[i], ab);
            compressionRound (h, a, c, d, e, f, g, constantPlusWord[i + 1], ab);
            compressionRound (g, h, b, c, d, e, f, constantPlusWord[i + 2], ab);
            compressionRound (f, g, a, b, c, d, e, constantPlusWord[i + 3], ab);
            compressionRound (e, f, h, a, b, c, d, constantPlusWord[i + 4], ab);
            compressionRound (d, e, g, h, a, b, c, constantPlusWord[i + 5], ab);
            compressionRound (c, d, f, g, h, a, b, constantPlusWord[i + 6], ab);
            compressionRound (b, c, e, f, g, h, a, constantPlusWord[i + 7], ab);
        }

        state[0] += a;
        state[1] += b;
        state[2] += c;
        state[3] += d;
        state[4] += e;
        state[5] += f;
        state[6] += g;
        state[7] += h;
    }
}
} // namespace

Sha512::Sha512()
{
    reset();
}

void Sha512::reset()
{
    state = initialState;
    byteCount = 0;
    bufferFill = 0;
}

void Sha512::update (const uint8_t* data, size_t size)
{
    if (size == 0)
        return;

    byteCount += size;

    if (bufferFill > 0)
    {
        auto taken = std::min (size, blockSize - bufferFill);
        std::memcpy (buffer.data() + bufferFill, data, taken);
        bufferFill += taken;
        data += taken;
        size -= taken;

        if (bufferFill < blockSize)
            return;

        compressBlocks (state, buffer.data(), 1);
        bufferFill = 0;
    }

    auto wholeBlocks = size / blockSize;
    compressBlocks (state, data, wholeBlocks);
    data += wholeBlocks * blockSize;
    size -= wholeBlocks * blockSize;

    if (size > 0)
    {
        std::memcpy (buffer.data(), data, size);
        bufferFill = size;
    }
}

Sha512::Digest Sha512::finish()
{
    // The length field is 128 bits of bit count; a 64-bit byte count fills its low 67 bits.
    std::array<uint8_t, 16> lengthField {};
    storeBigEndian (byteCount >> 61, lengthField.data());
    storeBigEndian (byteCount << 3, lengthField.data() + 8);

    buffer[bufferFill++] = 0x80;

    if (bufferFill > blockSize - lengthField.size())
    {
        std::fill (buffer.begin() + (std::ptrdiff_t) bufferFill, buffer.end(), uint8_t (0));
        compressBlocks (state, buffer.data(), 1);
        bufferFill = 0;
    }

    std::fill (buffer.begin() + (std::ptrdiff_t) bufferFill, buffer.end() - (std::ptrdiff_t) lengthField.size(),
               uint8_t (0));
    std::copy (lengthField.begin(), lengthField.end(), buffer.end() - (std::ptrdiff_t) lengthField.size());
    compressBlocks (state, buffer.data(), 1);

    Digest digest;
    for (size_t i = 0; i < state.size(); ++i)
        storeBigEndian (state[i], digest.data() + 8 * i);

    reset();
    return digest;
}

Sha512::Digest Sha512::of (const uint8_t* data, size_t size)
{
    Sha512 hash;
    hash.update (data, size);
    return hash.finish();
}
} // namespace velm
