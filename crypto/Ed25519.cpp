#include "crypto/Ed25519.h"

#include "crypto/Sha512.h"

#include <array>
#include <optional>

namespace velm
{
namespace
{
// An element of GF(2^255 - 19): value = sum of limbs[i] * 2^(16 i). Limbs are signed and may
// leave the 16-bit range between carries; products stay far inside 64 bits.
struct FieldElement
{
    std::array<int64_t, 16> limbs {};
};

using Bytes32 = std::array<uint8_t, 32>;

constexpr FieldElement zero {};
constexpr FieldElement one { { 1 } };

constexpr FieldElement curveD { { 0x78a3, 0x1359, 0x4dca, 0x75eb, 0xd8ab, 0x4141, 0x0a4d, 0x0070, 0xe898, 0x7779,
                                  0x4079, 0x8cc7, 0xfe73, 0x2b6f, 0x6cee, 0x5203 } };

constexpr FieldElement curveD2 { { 0xf159, 0x26b2, 0x9b94, 0xebd6, 0xb156, 0x8283, 0x149a, 0x00e0, 0xd130, 0xeef3,
                                   0x80f2, 0x198e, 0xfce7, 0x56df, 0xd9dc, 0x2406 } };

constexpr FieldElement sqrtMinusOne { { 0xa0b0, 0x4a0e, 0x1b27, 0xc4ee, 0xe478, 0xad2f, 0x1806, 0x2f43, 0xd7a7,
                                        0x3dfb, 0x0099, 0x2b4d, 0xdf0b, 0x4fc1, 0x2480, 0x2b83 } };

constexpr FieldElement baseX { { 0xd51a, 0x8f25, 0x2d60, 0xc956, 0xa7b2, 0x9525, 0xc760, 0x692c, 0xdc5c, 0xfdd6,
                                 0xe231, 0xc0a4, 0x53fe, 0xcd6e, 0x36d3, 0x2169 } };

constexpr FieldElement baseY { { 0x6658, 0x6666, 0x6666, 0x6666, 0x6666, 0x6666, 0x6666, 0x6666, 0x6666, 0x6666,
                                 0x6666, 0x6666, 0x6666, 0x6666, 0x6666, 0x6666 } };

// The group order L = 2^252 + 27742317777372353535851937790883648493, little-endian 64-bit words.
constexpr std::array<uint64_t, 4> groupOrder { 0x5812631a5cf5d3edULL, 0x14def9dea2f79cd6ULL, 0, 0x1000000000000000ULL };

void carry (FieldElement& a)
{
    for (size_t i = 0; i < 16; ++i)
    {
        auto overflow = a.limbs[i] >> 16;
        a.limbs[i] &= 0xffff;

        if (i < 15)
            a.limbs[i + 1] += overflow;
        else
            a.limbs[0] += 38 * overflow; // 2^256 = 38 (mod p)
    }
}

FieldElement operator+ (const FieldElement& a, const FieldElement& b)
{
    FieldElement sum;
    for (size_t i = 0; i < 16; ++i)
        sum.limbs[i] = a.limbs[i] + b.limbs[i];
    return sum;
}

FieldElement operator- (const FieldElement& a, const FieldElement& b)
{
    FieldElement difference;
    for (size_t i = 0; i < 16; ++i)
        difference.limbs[i] = a.limbs[i] - b.limbs[i];
    return difference;
}

// Products are summed column by column; a product at 2^(16 k) with k >= 16 wraps to 38 * 2^(16 (k - 16)).
// Unrolled in full, the column sums stay in registers: this is where verification spends its time.
FieldElement operator* (const FieldElement& a, const FieldElement& b)
{
    std::array<int64_t, 16> wrapped;
    for (size_t i = 0; i < 16; ++i)
        wrapped[i] = 38 * b.limbs[i];

    FieldElement product;
#pragma GCC unroll 16
    for (size_t k = 0; k < 16; ++k)
    {
        int64_t sum = 0;
#pragma GCC unroll 16
        for (size_t i = 0; i <= k; ++i)
            sum += a.limbs[i] * b.limbs[k - i];
#pragma GCC unroll 16
        for (size_t i = k + 1; i < 16; ++i)
            sum += a.limbs[i] * wrapped[k + 16 - i];
        product.limbs[k] = sum;
    }

    carry (product);
    carry (product);
    return product;
}

// As the product with itself, each pair of distinct limbs taken once and doubled.
FieldElement square (const FieldElement& a)
{
    std::array<int64_t, 16> doubled, wrapped, wrappedDoubled;
    for (size_t i = 0; i < 16; ++i)
    {
        doubled[i] = 2 * a.limbs[i];
        wrapped[i] = 38 * a.limbs[i];
        wrappedDoubled[i] = 76 * a.limbs[i];
    }

    FieldElement product;
#pragma GCC unroll 16
    for (size_t k = 0; k < 16; ++k)
    {
        int64_t sum = 0;
#pragma GCC unroll 16
        for (size_t i = 0; 2 * i < k; ++i)
            sum += a.limbs[i] * doubled[k - i];
#pragma GCC unroll 16
        for (size_t i = k + 1; 2 * i < k + 16; ++i)
            sum += a.limbs[i] * wrappedDoubled[k + 16 - i];
        if (k % 2 == 0)
            sum += a.limbs[k / 2] * a.limbs[k / 2] + a.limbs[k / 2 + 8] * wrapped[k / 2 + 8];
        product.limbs[k] = sum;
    }

    carry (product);
    carry (product);
    return product;
}

FieldElement squareRepeatedly (FieldElement a, int times)
{
    for (int i = 0; i < times; ++i)
        a = square (a);
    return a;
}

/** Swaps a and b when bit is 1, leaves them when it is 0, without a branch. */
void conditionalSwap (FieldElement& a, FieldElement& b, int64_t bit)
{
    auto mask = -bit;
    for (size_t i = 0; i < 16; ++i)
    {
        auto flip = mask & (a.limbs[i] ^ b.limbs[i]);
        a.limbs[i] ^= flip;
        b.limbs[i] ^= flip;
    }
}

FieldElement decodeFieldElement (const uint8_t* bytes)
{
    FieldElement a;
    for (size_t i = 0; i < 16; ++i)
        a.limbs[i] = bytes[2 * i] | (int64_t (bytes[2 * i + 1]) << 8);
    a.limbs[15] &= 0x7fff;
    return a;
}

/** The canonical 32 bytes of a, fully reduced below p. */
Bytes32 encodeFieldElement (FieldElement a)
{
    // Three carries leave every limb in [0, 2^16), so the value is below 2^256 = 2p + 38
    // and at most two subtractions of p remain.
    carry (a);
    carry (a);
    carry (a);

    for (int pass = 0; pass < 2; ++pass)
    {
        FieldElement reduced;
        reduced.limbs[0] = a.limbs[0] - 0xffed;
        for (size_t i = 1; i < 15; ++i)
        {
            reduced.limbs[i] = a.limbs[i] - 0xffff - ((reduced.limbs[i - 1] >> 16) & 1);
            reduced.limbs[i - 1] &= 0xffff;
        }
        reduced.limbs[15] = a.limbs[15] - 0x7fff - ((reduced.limbs[14] >> 16) & 1);
        reduced.limbs[14] &= 0xffff;

        auto borrow = (reduced.limbs[15] >> 16) & 1;
        conditionalSwap (a, reduced, 1 - borrow);
    }

    Bytes32 bytes;
    for (size_t i = 0; i < 16; ++i)
    {
        bytes[2 * i] = (uint8_t) (a.limbs[i] & 0xff);
        bytes[2 * i + 1] = (uint8_t) (a.limbs[i] >> 8);
    }
    return bytes;
}

bool areEqual (const FieldElement& a, const FieldElement& b)
{
    return encodeFieldElement (a) == encodeFieldElement (b);
}

int parity (const FieldElement& a)
{
    return encodeFieldElement (a)[0] & 1;
}

struct PowerChain
{
    FieldElement power11;     // a^11
    FieldElement power2To250; // a^(2^250 - 1)
};

// The shared start of the addition chains for a^(p - 2) and a^((p - 5) / 8).
PowerChain powerChain (const FieldElement& a)
{
    auto power2 = square (a);
    auto power9 = squareRepeatedly (power2, 2) * a;
    auto power11 = power9 * power2;
    auto power2To5 = square (power11) * power9;
    auto power2To10 = squareRepeatedly (power2To5, 5) * power2To5;
    auto power2To20 = squareRepeatedly (power2To10, 10) * power2To10;
    auto power2To40 = squareRepeatedly (power2To20, 20) * power2To20;
    auto power2To50 = squareRepeatedly (power2To40, 10) * power2To10;
    auto power2To100 = squareRepeatedly (power2To50, 50) * power2To50;
    auto power2To200 = squareRepeatedly (power2To100, 100) * power2To100;
    auto power2To250 = squareRepeatedly (power2To200, 50) * power2To50;
    return { power11, power2To250 };
}

/** a^(p - 2) = a^(2^255 - 21), the inverse of a non-zero a. */
FieldElement invert (const FieldElement& a)
{
    auto chain = powerChain (a);
    return squareRepeatedly (chain.power2To250, 5) * chain.power11;
}

/** a^((p - 5) / 8) = a^(2^252 - 3). */
FieldElement powerP58 (const FieldElement& a)
{
    auto chain = powerChain (a);
    return squareRepeatedly (chain.power2To250, 2) * a;
}

// A point of -x^2 + y^2 = 1 + d x^2 y^2 in extended coordinates: x = X/Z, y = Y/Z, x y = T/Z.
struct Point
{
    FieldElement x, y, z, t;
};

Point neutralPoint()
{
    return { zero, one, one, zero };
}

Point basePoint()
{
    return { baseX, baseY, one, baseX * baseY };
}

// Complete addition for a = -1 (Hisil, Wong, Carter, Dawson 2008): also right for p == q.
Point add (const Point& p, const Point& q)
{
    auto a = (p.y - p.x) * (q.y - q.x);
    auto b = (p.y + p.x) * (q.y + q.x);
    auto c = p.t * q.t * curveD2;
    auto d = p.z * q.z;
    d = d + d;

    auto e = b - a;
    auto f = d - c;
    auto g = d + c;
    auto h = b + a;
    return { e * f, g * h, f * g, e * h };
}

// Doubling for a = -1 (Hisil, Wong, Carter, Dawson 2008): four squarings, four multiplications.
Point twice (const Point& p)
{
    auto a = square (p.x);
    auto b = square (p.y);
    auto c = square (p.z);
    c = c + c;

    auto e = square (p.x + p.y) - a - b;
    auto g = b - a;
    auto f = g - c;
    auto h = zero - a - b;
    return { e * f, g * h, f * g, e * h };
}

void conditionalSwap (Point& p, Point& q, int64_t bit)
{
    conditionalSwap (p.x, q.x, bit);
    conditionalSwap (p.y, q.y, bit);
    conditionalSwap (p.z, q.z, bit);
    conditionalSwap (p.t, q.t, bit);
}

/** [scalar] p for a 32-byte little-endian scalar: one addition and one doubling for every bit. */
Point multiply (const Point& p, const uint8_t* scalar)
{
    auto result = neutralPoint();
    auto other = p;

    // Invariant: other = result + p.
    for (int bit = 255; bit >= 0; --bit)
    {
        int64_t set = (scalar[bit / 8] >> (bit % 8)) & 1;
        conditionalSwap (result, other, set);
        other = add (other, result);
        result = twice (result);
        conditionalSwap (result, other, set);
    }

    return result;
}

Bytes32 encodePoint (const Point& p)
{
    auto zInverse = invert (p.z);
    auto bytes = encodeFieldElement (p.y * zInverse);
    bytes[31] ^= (uint8_t) (parity (p.x * zInverse) << 7);
    return bytes;
}

/** Decodes the key as -A: negating once here lets the check add [S]B and [h](-A). */
std::optional<Point> decodeNegatedPoint (const uint8_t* key)
{
    Point p;
    p.y = decodeFieldElement (key);
    p.z = one;

    // x^2 = u / v with u = y^2 - 1 and v = d y^2 + 1; a root candidate is u v^3 (u v^7)^((p - 5) / 8).
    auto ySquared = square (p.y);
    auto u = ySquared - one;
    auto v = ySquared * curveD + one;
    auto vCubed = square (v) * v;
    auto x = powerP58 (u * square (vCubed) * v) * u * vCubed;

    if (! areEqual (square (x) * v, u))
        x = x * sqrtMinusOne;

    if (! areEqual (square (x) * v, u))
        return std::nullopt;

    if (parity (x) == (key[31] >> 7))
        x = zero - x;

    p.x = x;
    p.t = x * p.y;
    return p;
}

/** The 64-byte little-endian digest modulo L. */
Bytes32 reduceModuloOrder (const Sha512::Digest& digest)
{
    // Bit by bit from the top: remainder = 2 remainder + bit, minus L when that is not below L.
    // The remainder stays below 2L < 2^254, so four words hold it.
    std::array<uint64_t, 4> remainder {};

    for (int bit = 511; bit >= 0; --bit)
    {
        for (size_t i = 3; i > 0; --i)
            remainder[i] = (remainder[i] << 1) | (remainder[i - 1] >> 63);
        remainder[0] = (remainder[0] << 1) | ((digest[(size_t) bit / 8] >> (bit % 8)) & 1);

        std::array<uint64_t, 4> reduced;
        uint64_t borrow = 0;
        for (size_t i = 0; i < 4; ++i)
        {
            auto subtrahend = groupOrder[i] + borrow; // no word of L is all ones, so this cannot wrap
            reduced[i] = remainder[i] - subtrahend;
            borrow = (uint64_t) (remainder[i] < subtrahend);
        }

        auto keepReduced = borrow - 1;
        for (size_t i = 0; i < 4; ++i)
            remainder[i] = (reduced[i] & keepReduced) | (remainder[i] & ~keepReduced);
    }

    Bytes32 bytes;
    for (size_t i = 0; i < 32; ++i)
        bytes[i] = (uint8_t) (remainder[i / 8] >> (8 * (i % 8)));
    return bytes;
}
} // namespace

bool verifyEd25519 (const uint8_t* message, size_t length, const uint8_t* signature, const uint8_t* publicKey)
{
    const auto* r = signature;
    const auto* s = signature + 32;

    // The only check on S: below 2^253, its top three bits clear (not a full S < L check).
    if (s[31] >= 32)
        return false;

    auto negatedKey = decodeNegatedPoint (publicKey);
    if (! negatedKey)
        return false;

    Sha512 hash;
    hash.update (r, 32);
    hash.update (publicKey, 32);
    hash.update (message, length);
    auto h = reduceModuloOrder (hash.finish());

    auto sum = add (multiply (*negatedKey, h.data()), multiply (basePoint(), s));
    auto encoded = encodePoint (sum);

    uint8_t difference = 0;
    for (size_t i = 0; i < 32; ++i)
        difference |= (uint8_t) (encoded[i] ^ r[i]);

    return difference == 0;
}
} // namespace velm
