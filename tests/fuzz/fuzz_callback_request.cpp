/*
 * Judges arbitrary bytes as a request and aborts if the verdict breaks one of two rules.
 */
#include "net/CallbackRequest.h"

#include <cstdint>
#include <cstdlib>
#include <string>

// The receiver reads whatever any program on this computer sends it.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace velm;

    const std::string request (reinterpret_cast<const char*> (data), size);
    auto verdict = judgeCallbackRequest (request, "Zm9vYmFyYmF6cXV4cXV1eHF1dXhxdXV4");

    // A code is present exactly when the answer is signedIn.
    if (verdict.code.isNotEmpty() != (verdict.answer == CallbackAnswer::signedIn))
        std::abort();

    // Only a request that starts with "GET /callback" may get another answer than notFound.
    if (verdict.answer != CallbackAnswer::notFound && request.rfind ("GET /callback", 0) != 0)
        std::abort();

    return 0;
}
