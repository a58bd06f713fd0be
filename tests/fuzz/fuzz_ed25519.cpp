// Splits the input into a public key (32 bytes), a signature (64 bytes) and the message (the
// rest), padding a short input with zeros; any split must verify or refuse without a fault.

#include "crypto/Ed25519.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    std::array<uint8_t, 32> publicKey {};
    std::array<uint8_t, 64> signature {};

    auto keyBytes = std::min (size, publicKey.size());
    std::copy_n (data, keyBytes, publicKey.begin());

    auto signatureBytes = std::min (size - keyBytes, signature.size());
    std::copy_n (data + keyBytes, signatureBytes, signature.begin());

    auto messageOffset = keyBytes + signatureBytes;
    velm::verifyEd25519 (data + messageOffset, size - messageOffset, signature.data(), publicKey.data());
    return 0;
}
