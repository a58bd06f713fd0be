// Ed25519 verification throughput: verifyEd25519 next to OpenSSL's own Ed25519 on the same
// key, message and signature. Reports the best of several runs to keep scheduler noise out.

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

/** The best time in seconds of one call over the given number of rounds, each of callsPerRound calls. */
double bestSecondsPerCall (int rounds, int callsPerRound, const std::function<bool()>& verify)
{
    auto best = 1.0e30;
    for (int round = 0; round < rounds; ++round)
    {
        auto start = std::chrono::steady_clock::now();
        for (int call = 0; call < callsPerRound; ++call)
        {
            if (! verify())
            {
                std::printf ("verification failed\n");
                std::exit (1);
            }
        }
        std::chrono::duration<double> elapsed = std::chrono::steady_clock::now() - start;
        best = std::min (best, elapsed.count() / callsPerRound);
    }
    return best;
}

void report (const char* name, size_t messageSize, double seconds)
{
    std::printf ("  %-8s %10.3f ms %10.1f MiB/s %10.0f verifications/s\n", name, seconds * 1.0e3,
                 (double) messageSize / (1024.0 * 1024.0) / seconds, 1.0 / seconds);
}

void compare (EVP_PKEY* key, const Bytes& message, int rounds, int callsPerRound)
{
    auto publicKey = publicKeyOf (key);
    auto signature = sign (key, message);

    std::printf ("Ed25519 verification of a %zu-byte message (best of %d rounds of %d)\n", message.size(), rounds,
                 callsPerRound);
    report ("velm", message.size(), bestSecondsPerCall (rounds, callsPerRound, [&] {
                return velm::verifyEd25519 (message.data(), message.size(), signature.data(), publicKey.data());
            }));
    report ("OpenSSL", message.size(), bestSecondsPerCall (rounds, callsPerRound, [&] {
                return opensslVerifies (key, message, signature);
            }));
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
    compare (key.get(), large, 5, 1);

    Bytes small (64);
    std::copy_n (large.begin(), small.size(), small.begin());
    compare (key.get(), small, 5, 200);
    return 0;
}
