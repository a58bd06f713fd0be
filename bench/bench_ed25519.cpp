// Ed25519 verification throughput: verifyEd25519 next to OpenSSL's own Ed25519 on the same
// key, message and signature, taken in turn so that both see the same machine.

#include "crypto/Ed25519.h"

#include <openssl/evp.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <memory>
#include <random>
#include <vector>

namespace
{
using Bytes = std::vector<uint8_t>;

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

PkeyPointer generateKey()
{
    EVP_PKEY* key = nullptr;
    auto* context = EVP_PKEY_CTX_new_id (EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init (context);
    EVP_PKEY_keygen (context, &key);
    EVP_PKEY_CTX_free (context);
    return PkeyPointer (key);
}

Bytes publicKeyOf (EVP_PKEY* key)
{
    Bytes publicKey (32);
    size_t length = publicKey.size();
    EVP_PKEY_get_raw_public_key (key, publicKey.data(), &length);
    return publicKey;
}

Bytes sign (EVP_PKEY* key, const Bytes& message)
{
    Bytes signature (64);
    size_t length = signature.size();
    MdContextPointer context (EVP_MD_CTX_new());
    EVP_DigestSignInit (context.get(), nullptr, nullptr, nullptr, key);
    EVP_DigestSign (context.get(), signature.data(), &length, message.data(), message.size());
    return signature;
}

bool opensslVerifies (EVP_PKEY* key, const Bytes& message, const Bytes& signature)
{
    MdContextPointer context (EVP_MD_CTX_new());
    return EVP_DigestVerifyInit (context.get(), nullptr, nullptr, nullptr, key) == 1
           && EVP_DigestVerify (context.get(), signature.data(), signature.size(), message.data(), message.size())
                  == 1;
}

double secondsOfCalls (int calls, const std::function<bool()>& verify)
{
    auto start = std::chrono::steady_clock::now();
    for (int call = 0; call < calls; ++call)
    {
        if (! verify())
        {
            std::printf ("verification failed\n");
            std::exit (1);
        }
    }
    std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
    return elapsed.count() / calls;
}

double median (std::vector<double> values)
{
    std::sort (values.begin(), values.end());
    return values[values.size() / 2];
}

/** Ours and OpenSSL in turn, pair by pair, so that a machine whose speed drifts slows both
    alike; prints the medians and the median of the per-pair throughput ratios.
*/
void compare (const char* measure, EVP_PKEY* key, const Bytes& message, int pairs, int callsPerRound)
{
    auto publicKey = publicKeyOf (key);
    auto signature = sign (key, message);

    std::vector<double> ours, theirs, ratios;
    for (int pair = 0; pair < pairs; ++pair)
    {
        ours.push_back (secondsOfCalls (callsPerRound, [&] {
            return velm::verifyEd25519 (message.data(), message.size(), signature.data(), publicKey.data());
        }));
        theirs.push_back (secondsOfCalls (callsPerRound, [&] { return opensslVerifies (key, message, signature); }));
        ratios.push_back (theirs.back() / ours.back());
    }

    // One line for the summary table: measure key, ours, the anchor's (milliseconds), and the
    // median of the pairs' ratios of our throughput to the anchor's.
    std::printf ("row\t%s\t%.3f\t%.3f\t%.3f\n", measure, median (ours) * 1.0e3, median (theirs) * 1.0e3,
                 median (ratios));
    std::printf ("  %zu-byte message, %d pairs of %d calls: velm %.3f ms (%.0f/s), OpenSSL %.3f ms (%.0f/s)\n",
                 message.size(), pairs, callsPerRound, median (ours) * 1.0e3, 1.0 / median (ours),
                 median (theirs) * 1.0e3, 1.0 / median (theirs));
}
} // namespace

int main()
{
    auto key = generateKey();
    std::mt19937_64 random (25519);

    Bytes large (64 * 1024 * 1024);
    for (size_t i = 0; i < large.size(); i += 8)
    {
        auto word = random();
        std::copy_n (reinterpret_cast<const uint8_t*> (&word), 8, large.begin() + (std::ptrdiff_t) i);
    }
    compare ("ed25519-release", key.get(), large, 15, 1);

    Bytes small (64);
    std::copy_n (large.begin(), small.size(), small.begin());
    compare ("ed25519-message", key.get(), small, 15, 200);
    return 0;
}
