#include "platform/DesktopNotification.h"

#include <cstdlib>
#include <sys/stat.h>

namespace velm::platform
{
namespace
{
// A GVariant text-format string with anything but plain printable ASCII escaped, since
// gdbus parses each argument as GVariant text.
juce::String stringLiteral (const juce::String& text)
{
    juce::String literal ("'");

    for (auto character : text)
    {
        if (character == '\\' || character == '\'' || character == '"')
            literal << "\\" << juce::String::charToString (character);
        else if (character >= 0x20 && character < 0x7f)
            literal << juce::String::charToString (character);
        else if (character <= 0xffff)
            literal << "\\u" << juce::String::toHexString ((int) character).paddedLeft ('0', 4);
        else
            literal << "\\U" << juce::String::toHexString ((int) character).paddedLeft ('0', 8);
    }

    return literal + "'";
}

// Without an address GLib would fall back to starting a bus of its own for the X display,
// which would outlive us; a desktop session always has one of these two.
bool sessionBusKnown()
{
    if (auto* address = std::getenv ("DBUS_SESSION_BUS_ADDRESS"); address != nullptr && *address != 0)
        return true;

    auto* runtime = std::getenv ("XDG_RUNTIME_DIR");

    if (runtime == nullptr || *runtime == 0)
        return false;

    struct ::stat info = {};
    auto socketPath = juce::String::fromUTF8 (runtime) + "/bus";
    return ::stat (socketPath.toRawUTF8(), &info) == 0 && S_ISSOCK (info.st_mode);
}

juce::StringArray notifyArguments (const DesktopNotification& notification, int timeoutSeconds)
{
    return { "call",
             "--session",
             "--timeout",
             juce::String (juce::jmax (1, timeoutSeconds)),
             "--dest",
             "org.freedesktop.Notifications",
             "--object-path",
             "/org/freedesktop/Notifications",
             "--method",
             "org.freedesktop.Notifications.Notify",
             stringLiteral (notification.applicationName),
             "uint32 0",
             stringLiteral (desktopEntryName),
             stringLiteral (notification.title),
             stringLiteral (notification.text),
             "@as []",
             "@a{sv} {'desktop-entry': <" + stringLiteral (desktopEntryName) + ">}",
             "int32 -1" };
}
} // namespace

std::unique_ptr<SpawnedProcess> sendDesktopNotification (const DesktopNotification& notification, int timeoutSeconds)
{
    if (! sessionBusKnown())
        return {};

    SpawnedProcess::Options options;
    options.discardOutput = true;
    return SpawnedProcess::start ("gdbus", notifyArguments (notification, timeoutSeconds), options);
}
} // namespace velm::platform
