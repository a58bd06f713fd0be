/*
 * Sends notifications over a D-Bus session bus of the test's own and checks what a recording
 * service received. A test that needs a bus starts the daemon first, then sets or clears
 * DBUS_SESSION_BUS_ADDRESS, and only then starts the service or a sender, because child processes
 * inherit the environment. Each notification goes out through a separate process whose exit code
 * tells whether it was delivered. The service writes its calls to a file, which is read back as
 * JSON. Locals are destroyed in reverse order, so the service stops before the variable is
 * restored and the bus ends.
 */
#include "platform/DesktopNotification.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <optional>

namespace velm::platform
{
namespace
{
// An upper bound for waiting on a child process; a high value costs time only when something
// hangs.
constexpr int generousWaitMs = 30000;

/** Sets or clears one environment variable for the lifetime of the object. */
class ScopedVariable final
{
public:
    // An empty optional removes the variable, which is not the same as setting it to an empty
    // string.
    ScopedVariable (const char* variableName, std::optional<juce::String> value) : name (variableName)
    {
        // The old value is copied before the change, because getenv points into the environment
        // that setenv and unsetenv alter.
        if (auto* old = std::getenv (name))
            previous = juce::String::fromUTF8 (old);

        if (value.has_value())
            setenv (name, value->toRawUTF8(), 1);
        else
            unsetenv (name);
    }

    // A variable that was not set before is removed again instead of being left empty.
    ~ScopedVariable()
    {
        if (previous.has_value())
            setenv (name, previous->toRawUTF8(), 1);
        else
            unsetenv (name);
    }

private:
    // Only the pointer is kept, so the text has to outlive the object, as the string literals
    // passed in these tests do.
    const char* name;
    std::optional<juce::String> previous;
};

// True only if the program started, ended in time and returned 0. The exit code is asked for last
// because it has a meaning only after the exit.
bool runToEnd (const juce::String& program, const juce::StringArray& arguments)
{
    auto process = SpawnedProcess::start (program, arguments, {});
    return process != nullptr && process->waitForExit (generousWaitMs) && process->getExitCode() == 0;
}

/** A session bus of the test's own at $XDG_RUNTIME_DIR/bus, with no service activation, so
    nothing of the machine's own desktop can answer.
*/
class PrivateSessionBus final
{
public:
    explicit PrivateSessionBus (const juce::File& runtimeFolder) : socket (runtimeFolder.getChildFile ("bus"))
    {
        auto config = runtimeFolder.getChildFile ("bus.conf");
        config.replaceWithText ("<busconfig><type>session</type><listen>unix:path=" + socket.getFullPathName() +
                                "</listen><auth>EXTERNAL</auth><policy context=\"default\">"
                                "<allow send_destination=\"*\"/><allow receive_sender=\"*\"/><allow own=\"*\"/>"
                                "</policy></busconfig>");

        // The daemon listens before it forks, so the bus answers once the command has returned.
        auto pidFile = runtimeFolder.getChildFile ("bus.pid");
        // The shell is there for the redirection, and exec then replaces it with the daemon. The
        // second "sh" fills $0, so the paths arrive as $1 and $2 and need no quoting of their own
        // inside the command.
        started = runToEnd ("sh", { "-c", "exec dbus-daemon --config-file=\"$1\" --fork --print-pid > \"$2\"", "sh",
                                    config.getFullPathName(), pidFile.getFullPathName() });
        // A missing or empty file gives 0, which isRunning() and the destructor both take as no
        // daemon.
        daemonId = pidFile.loadFileAsString().trim().getIntValue();
    }

    ~PrivateSessionBus()
    {
        // The id has to be above zero, since kill with 0 would signal the test's own process
        // group. The daemon has forked away and is no direct child, so it is signalled but not
        // waited for.
        if (daemonId > 0)
            ::kill (daemonId, SIGTERM);
    }

    bool isRunning() const { return started && daemonId > 0; }
    juce::String address() const { return "unix:path=" + socket.getFullPathName(); }

private:
    juce::File socket;
    bool started = false;
    int daemonId = 0;
};

/** The stand-in notification service; it records each call as one line of JSON. */
class RecordingService final
{
public:
    explicit RecordingService (const juce::File& recordFile) : record (recordFile)
    {
        process =
            SpawnedProcess::start ("/usr/bin/python3", { VELM_NOTIFICATION_SERVICE, record.getFullPathName() }, {});
        // A started process is not enough: gdbus waits up to 30 seconds until the name has an
        // owner on the bus, so no notification is sent before somebody can take it.
        ready = process != nullptr &&
                runToEnd ("gdbus", { "wait", "--session", "--timeout", "30", "org.freedesktop.Notifications" });
    }

    ~RecordingService()
    {
        if (process != nullptr)
        {
            ::kill (process->getProcessId(), SIGTERM);
            // Gives the service time to end before the bus and the temporary folder go away.
            process->waitForExit (generousWaitMs);
        }
    }

    bool isReady() const { return ready; }

    juce::Array<juce::var> calls() const
    {
        juce::Array<juce::var> result;

        // Empty lines must not become entries, because the tests compare the size with the number
        // of notifications sent.
        for (auto& line : juce::StringArray::fromLines (record.loadFileAsString()))
            if (line.isNotEmpty())
                result.add (juce::JSON::parse (line));

        return result;
    }

private:
    juce::File record;
    std::unique_ptr<SpawnedProcess> process;
    bool ready = false;
};

// A null sender means that no process was started, and it counts as a failure just like a nonzero
// exit code.
bool sendAndWait (const DesktopNotification& notification)
{
    auto sender = sendDesktopNotification (notification);
    return sender != nullptr && sender->waitForExit (generousWaitMs) && sender->getExitCode() == 0;
}
} // namespace

class DesktopNotificationTest : public ::testing::Test
{
protected:
    test::TempHome home;
    // Built from home, so it must stay declared after it.
    juce::File runtime = home.folder().getChildFile ("run");
};

TEST_F (DesktopNotificationTest, TextsArriveUnchangedAndRunNothing)
{
    PrivateSessionBus bus (runtime);
    ASSERT_TRUE (bus.isRunning());
    ScopedVariable address ("DBUS_SESSION_BUS_ADDRESS", bus.address());
    RecordingService service (home.folder().getChildFile ("calls.jsonl"));
    ASSERT_TRUE (service.isReady());

    // The commands inside the texts would create this file if a shell ran them on the way.
    auto ran = home.folder().getChildFile ("ran");
    auto touch = "touch '" + ran.getFullPathName() + "'";

    // Texts that a shell, an option parser, a format string or a GVariant parser would read in
    // their own way: quotes, backslashes, substitutions, line breaks, a leading dash, percent
    // signs and type marks. Letters outside ASCII and empty texts come last.
    const struct
    {
        juce::String title, text;
    } cases[] = {
        { "New in the store", "Velm Verb 2 is out." },
        { "It's \"here\"", "A 'quoted' \"text\" with a \\ backslash and \\n that is no newline" },
        { "$(" + touch + ")", "`" + touch + "`; " + touch + " && echo ${HOME} | cat" },
        { "Two\nlines", "First line\nsecond line\r\n\ttabbed" },
        { "-v --help", "%s %d %% <'x'> @as [] uint32 7" },
        { juce::String::fromUTF8 ("Sommerpreise für Ö-Verb"),
          juce::String::fromUTF8 ("Halbpreis \xe2\x80\x94 jetzt \xf0\x9f\x8e\xb9") },
        { "", "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.title.toStdString());
        EXPECT_TRUE (sendAndWait ({ "Orvo Velm", c.title, c.text }));
    }

    auto calls = service.calls();
    // Fatal, because the loop below uses one index for both arrays. The pairs match since each
    // sender is waited for before the next one starts.
    ASSERT_EQ (calls.size(), (int) std::size (cases));

    for (int i = 0; i < calls.size(); ++i)
    {
        SCOPED_TRACE (cases[i].title.toStdString());
        EXPECT_EQ (calls[i]["summary"].toString(), cases[i].title);
        EXPECT_EQ (calls[i]["body"].toString(), cases[i].text);
    }

    EXPECT_FALSE (ran.exists());
}

TEST_F (DesktopNotificationTest, NamesTheProgramAndShowsItsInstalledIcon)
{
    PrivateSessionBus bus (runtime);
    ASSERT_TRUE (bus.isRunning());
    ScopedVariable address ("DBUS_SESSION_BUS_ADDRESS", bus.address());
    RecordingService service (home.folder().getChildFile ("calls.jsonl"));
    ASSERT_TRUE (service.isReady());

    ASSERT_TRUE (sendAndWait ({ "Orvo Velm", "Title", "Text" }));

    auto calls = service.calls();
    ASSERT_EQ (calls.size(), 1);
    EXPECT_EQ (calls[0]["app_name"].toString(), "Orvo Velm");
    EXPECT_EQ (calls[0]["app_icon"].toString(), "orvo-velm");
    EXPECT_EQ (calls[0]["hints"]["desktop-entry"].toString(), "orvo-velm");
    // Zero asks for a new notification instead of replacing one, and -1 leaves the time on screen
    // to the service.
    EXPECT_EQ ((int) calls[0]["replaces_id"], 0);
    EXPECT_EQ ((int) calls[0]["expire_timeout"], -1);
}

// Sessions started by systemd may only have the bus at its standard place.
TEST_F (DesktopNotificationTest, FindsTheBusInTheRuntimeFolderWithoutAnAddress)
{
    PrivateSessionBus bus (runtime);
    ASSERT_TRUE (bus.isRunning());
    // With the address cleared, sender and service can reach the bus only through the socket named
    // `bus` in the runtime folder.
    ScopedVariable address ("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    RecordingService service (home.folder().getChildFile ("calls.jsonl"));
    ASSERT_TRUE (service.isReady());

    ASSERT_TRUE (sendAndWait ({ "Orvo Velm", "Title", "Text" }));
    EXPECT_EQ (service.calls().size(), 1);
}

TEST_F (DesktopNotificationTest, WithoutAServiceTheSenderEndsWithAFailure)
{
    PrivateSessionBus bus (runtime);
    ASSERT_TRUE (bus.isRunning());
    ScopedVariable address ("DBUS_SESSION_BUS_ADDRESS", bus.address());

    // The bus can be reached, but nobody owns the notification name and nothing can be activated
    // to take it. So a sender does start, and the failure shows in its exit code, unlike the test
    // below, where no sender is returned.
    auto sender = sendDesktopNotification ({ "Orvo Velm", "Title", "Text" });
    ASSERT_NE (sender, nullptr);
    ASSERT_TRUE (sender->waitForExit (generousWaitMs));
    EXPECT_NE (sender->getExitCode(), 0);
}

// With no bus at all GLib would start one of its own for the display; nothing is sent instead.
TEST_F (DesktopNotificationTest, WithoutASessionBusNothingIsStarted)
{
    ScopedVariable address ("DBUS_SESSION_BUS_ADDRESS", std::nullopt);
    // A socket left here would still offer a bus at the standard place and make the first check
    // pointless.
    ASSERT_FALSE (runtime.getChildFile ("bus").exists());

    EXPECT_EQ (sendDesktopNotification ({ "Orvo Velm", "Title", "Text" }), nullptr);

    // Without the runtime folder there is no standard place to look in either, and the result has
    // to be the same.
    ScopedVariable noRuntime ("XDG_RUNTIME_DIR", std::nullopt);
    EXPECT_EQ (sendDesktopNotification ({ "Orvo Velm", "Title", "Text" }), nullptr);
}
} // namespace velm::platform
