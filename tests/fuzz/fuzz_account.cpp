/*
 * Parses arbitrary bytes as an account and aborts unless its initials are one or two characters
 * long.
 */
#include "FuzzInput.h"

#include "model/UserAccount.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace velm;

    auto account = parseAccount (fuzz::jsonFromBytes (data, size));
    auto letters = initials (account);
    fuzz::require (letters.length() >= 1 && letters.length() <= 2);

    return 0;
}
