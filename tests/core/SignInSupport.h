#pragma once

#include "core/StoreFixture.h"
#include "net/AuthSession.h"
#include "platform/SocketSend.h"
#include "support/TempHome.h"
#include "tools/store/AuthRoutes.h"

#include <cstdlib>
#include <functional>
#include <initializer_list>
#include <mutex>
#include <optional>
#include <thread>

namespace velm::test
{
/** Collects log lines from any thread. */
class LogCapture final : public juce::Logger
{
public:
    LogCapture() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~LogCapture() override { juce::Logger::setCurrentLogger (previous); }

    juce::StringArray lines() const
    {
        std::lock_guard<std::mutex> guard (lock);
        return captured;
    }

    bool contains (const juce::String& line) const { return lines().contains (line); }

private:
    void logMessage (const juce::String& message) override
    {
        std::lock_guard<std::mutex> guard (lock);
        captured.add (message);
    }

    juce::Logger* previous;
    mutable std::mutex lock;
    juce::StringArray captured;
};

/** An `xdg-open` first on PATH that writes the link it was given to a file: the browser
    that the sign-in opens.
*/
class StandInOpener final
{
public:
    explicit StandInOpener (const juce::File& folder)
        : bin (folder.getChildFile ("bin")), record (folder.getChildFile ("opened-link")),
          previousPath (std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "")
    {
        bin.createDirectory();
        auto script = bin.getChildFile ("xdg-open");
        auto path = record.getFullPathName();
        script.replaceWithText ("#!/bin/sh\nprintf '%s' \"$1\" > '" + path + ".tmp'\nmv '" + path + ".tmp' '" + path +
                                    "'\n",
                                false, false, "\n");
        script.setExecutePermission (true);
        setenv ("PATH", (bin.getFullPathName() + ":" + juce::String (previousPath)).toRawUTF8(), 1);
    }

    ~StandInOpener() { setenv ("PATH", previousPath.c_str(), 1); }

    /** Forgets the link opened so far, so that openedLink() waits for the next one. */
    void forget() { record.deleteFile(); }

    /** The link once the opener has written it; nothing when it never ran. */
    std::optional<juce::URL> openedLink() const
    {
        auto deadline = juce::Time::getMillisecondCounter() + 20000;

        while (! record.existsAsFile() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (5);

        if (! record.existsAsFile())
            return std::nullopt;

        return juce::URL (record.loadFileAsString());
    }

private:
    juce::File bin, record;
    std::string previousPath;
};

/** A parameter of a URL by name; empty when absent. */
inline juce::String parameter (const juce::URL& url, const juce::String& name)
{
    auto index = url.getParameterNames().indexOf (name);
    return index < 0 ? juce::String() : url.getParameterValues()[index];
}

/** The receiver's port, read from a sign-in link's redirect URI. */
inline int receiverPort (const juce::URL& signInLink)
{
    return parameter (signInLink, "redirect_uri").fromFirstOccurrenceOf ("127.0.0.1:", false, false).getIntValue();
}

/** Sends raw bytes to 127.0.0.1:port and reads the answer until the other side closes.
    With `readAnswer` false the connection is closed right after sending.
*/
inline std::string exchangeRaw (int port, const std::string& request, bool readAnswer = true)
{
    juce::StreamingSocket socket;

    if (! socket.connect ("127.0.0.1", port, 5000))
        return {};

    platform::sendAllWithoutSignal (socket.getRawSocketHandle(), request.data(), request.size(), 5000);

    std::string answer;
    char buffer[4096];

    while (readAnswer && socket.waitUntilReady (true, 10000) == 1)
    {
        auto got = socket.read (buffer, (int) sizeof (buffer), false);

        if (got <= 0)
            break;

        answer.append (buffer, (size_t) got);
    }

    return answer;
}

/** "GET " + target as a browser sends it. */
inline std::string browserGet (const std::string& target, int port)
{
    return "GET " + target + " HTTP/1.1\r\nHost: 127.0.0.1:" + std::to_string (port) +
           "\r\nUser-Agent: Mozilla/5.0\r\nAccept: text/html\r\n\r\n";
}

/** A sign-in step that waits on the browser, running on a thread of its own; when it goes
    before finish(), it is cancelled and joined.
*/
class BrowserAttempt
{
public:
    BrowserAttempt (std::function<SignInResult (juce::String& error)> run, std::function<void()> cancelToUse)
        : cancel (std::move (cancelToUse))
    {
        worker = std::thread ([this, work = std::move (run)] { result = work (errorText); });
    }

    ~BrowserAttempt()
    {
        if (! worker.joinable())
            return;

        cancel();
        worker.join();
    }

    SignInResult finish()
    {
        if (worker.joinable())
            worker.join();

        return result;
    }

    juce::String errorText;

private:
    std::function<void()> cancel;
    SignInResult result = SignInResult::failed;
    std::thread worker;

    JUCE_DECLARE_NON_COPYABLE (BrowserAttempt)
};

/** A browser sign-in of `session`. */
class SignInAttempt final : public BrowserAttempt
{
public:
    SignInAttempt (AuthSession& session, AuthSession::SignInTimings timings)
        : BrowserAttempt ([&session, timings] (juce::String& error)
                          { return session.signInWithBrowser (error, timings); },
                          [&session] { session.cancelSignIn(); })
    {
    }
};

// RFC 7636, appendix B.
inline const std::string verifier = "dBjftJeZ4CVP-mB92K27uhbUJU1p1r_wW1gFWFOEjXk";
inline const std::string challenge = "E9Melhoa2OwvFrEMTJguCHaoeK1t8URWbuGJSstw-cM";
inline const std::string redirect = "http://127.0.0.1:5555/callback";

/** A JSON object of the members given, in that order. */
inline juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* result = new juce::DynamicObject();

    for (auto& [name, value] : members)
        result->setProperty (name, value);

    return juce::var (result);
}

/** A temporary home and a local store with the sign-in and account routes, the program
    pointed at it, and the shared token registry starting empty.
*/
class SignInFixture : public StoreFixture
{
protected:
    void SetUp() override
    {
        store::TokenRegistry::shared().reset();
        StoreFixture::SetUp();
        store::addAuthRoutes (server, server.origin());
    }

    void TearDown() override
    {
        StoreFixture::TearDown();
        store::TokenRegistry::shared().reset();

        // The store's tokens all carry these prefixes, so any token in the log shows up here.
        for (auto& line : log.lines())
        {
            EXPECT_FALSE (line.contains ("access-") || line.contains ("refresh-") || line.contains ("code-")) << line;
        }
    }

    /** A token answer as "/token" gives it, for tokens the store knows. */
    static juce::var tokenAnswer (const store::IssuedTokens& tokens, std::optional<int> expiresIn)
    {
        auto* answer = new juce::DynamicObject();
        answer->setProperty ("access_token", juce::String (tokens.accessToken));
        answer->setProperty ("refresh_token", juce::String (tokens.refreshToken));

        if (expiresIn.has_value())
            answer->setProperty ("expires_in", *expiresIn);

        return juce::var (answer);
    }

    std::vector<std::string> requestedPaths() const
    {
        std::vector<std::string> paths;

        const std::string base (store::apiBasePath);

        for (auto& request : server.requests())
            paths.push_back (request.path.rfind (base, 0) == 0 ? request.path.substr (base.size()) : request.path);

        return paths;
    }

    TempHome home;
    LogCapture log;
};
} // namespace velm::test
