/*
 * Lowers the process's file size limit for one scope and ignores SIGXFSZ meanwhile, so that a
 * write past the limit returns an error instead of ending the process.
 */
#include "FileSizeLimit.h"

#include <csignal>
#include <sys/resource.h>

namespace velm::test
{
struct ScopedFileSizeLimit::Previous
{
    rlimit limit {};
    void (*handler) (int) = SIG_DFL;
};

ScopedFileSizeLimit::ScopedFileSizeLimit (juce::int64 bytes) : previous (std::make_unique<Previous>())
{
    previous->handler = std::signal (SIGXFSZ, SIG_IGN);
    getrlimit (RLIMIT_FSIZE, &previous->limit);
    auto limited = previous->limit;
    // Only the soft limit is lowered. The hard limit stays, which lets the destructor raise the
    // soft one again without privileges.
    limited.rlim_cur = (rlim_t) bytes;
    setrlimit (RLIMIT_FSIZE, &limited);
}

ScopedFileSizeLimit::~ScopedFileSizeLimit()
{
    // The limit goes back before the handler: in the other order, a write in between could still
    // raise the signal with its default action.
    setrlimit (RLIMIT_FSIZE, &previous->limit);
    std::signal (SIGXFSZ, previous->handler);
}
} // namespace velm::test
