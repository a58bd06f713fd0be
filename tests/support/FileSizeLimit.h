#pragma once

#include <juce_core/juce_core.h>

namespace velm::test
{
/** Limits how large this process may make a file, standing in for a full disk: a write
    past the limit fails (its signal is ignored meanwhile). Restores both on destruction.
*/
class ScopedFileSizeLimit final
{
public:
    explicit ScopedFileSizeLimit (juce::int64 bytes);
    ~ScopedFileSizeLimit();

private:
    struct Previous;
    std::unique_ptr<Previous> previous;

    JUCE_DECLARE_NON_COPYABLE (ScopedFileSizeLimit)
};
} // namespace velm::test
