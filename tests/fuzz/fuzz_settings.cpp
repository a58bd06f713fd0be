#include "FuzzInput.h"

#include "model/Settings.h"

extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    using namespace velm;

    auto values = Settings::parse (fuzz::jsonFromBytes (data, size));

    // Whatever was read must survive being written and read again.
    auto text = Settings::toText (values);
    fuzz::require (Settings::parse (parseJsonText (text)) == values);

    return 0;
}
