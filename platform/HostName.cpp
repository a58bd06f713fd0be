/*
 * Reads the host name into a zeroed buffer whose last byte gethostname never touches, so it stays
 * terminated.
 */
#include "platform/HostName.h"

#include <climits>
#include <unistd.h>

namespace velm::platform
{
juce::String hostName()
{
    char name[HOST_NAME_MAX + 1] = {};

    if (::gethostname (name, sizeof (name) - 1) != 0)
        return {};

    return juce::String::fromUTF8 (name);
}
} // namespace velm::platform
