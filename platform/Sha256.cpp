/*
 * Wraps OpenSSL's EVP digest in a private Context that is initialised on construction and again
 * after finish, so a new or used object can take data at once.
 */
#include "platform/Sha256.h"

#include <openssl/evp.h>

namespace velm::platform
{
struct Sha256::Context
{
    EVP_MD_CTX* md = EVP_MD_CTX_new();

    Context() { reset(); }
    ~Context() { EVP_MD_CTX_free (md); }

    void reset() { EVP_DigestInit_ex (md, EVP_sha256(), nullptr); }
};

Sha256::Sha256() : context (std::make_unique<Context>()) {}

Sha256::~Sha256() = default;

void Sha256::update (const void* data, size_t size)
{
    if (size > 0)
        EVP_DigestUpdate (context->md, data, size);
}

Sha256::Digest Sha256::finish()
{
    Digest digest {};
    unsigned int length = 0;
    EVP_DigestFinal_ex (context->md, digest.data(), &length);
    // A finalised EVP context takes no more data until it is initialised again.
    context->reset();
    return digest;
}

Sha256::Digest Sha256::of (const void* data, size_t size)
{
    Sha256 hash;
    hash.update (data, size);
    return hash.finish();
}

Sha256::Digest Sha256::of (const juce::MemoryBlock& data)
{
    return of (data.getData(), data.getSize());
}

juce::String Sha256::toHex (const Digest& digest)
{
    // Group size 0 leaves out the spaces toHexString would put between groups of bytes.
    return juce::String::toHexString (digest.data(), (int) digest.size(), 0);
}
} // namespace velm::platform
