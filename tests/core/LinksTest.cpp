#include "site/Links.h"
#include "core/StandInPrograms.h"
#include "core/StoreFixture.h"
#include "platform/FileManager.h"
#include "support/TempHome.h"

#include <cstdlib>
#include <optional>

namespace velm::test
{
namespace
{
class CapturingLogger final : public juce::Logger
{
public:
    CapturingLogger() : previous (juce::Logger::getCurrentLogger()) { juce::Logger::setCurrentLogger (this); }
    ~CapturingLogger() override { juce::Logger::setCurrentLogger (previous); }

    juce::StringArray lines;

private:
    void logMessage (const juce::String& message) override { lines.add (message); }

    juce::Logger* previous;
};

/** An `xdg-open` put first on PATH that writes its argument count and arguments, each
    ended by a NUL byte, to a file.
*/
class StandInOpener final
{
public:
    explicit StandInOpener (const juce::File& folder)
        : bin (folder.getChildFile ("bin")), record (folder.getChildFile ("argv")),
          previousPath (std::getenv ("PATH") != nullptr ? std::getenv ("PATH") : "")
    {
        bin.createDirectory();
        auto script = bin.getChildFile ("xdg-open");
        auto path = record.getFullPathName();
        script.replaceWithText ("#!/bin/sh\nprintf '%s\\0' \"$#\" \"$@\" > '" + path + ".tmp'\nmv '" + path + ".tmp' '"
                                + path + "'\n",
                                false, false, "\n");
        script.setExecutePermission (true);
        setenv ("PATH", (bin.getFullPathName() + ":" + juce::String (previousPath)).toRawUTF8(), 1);
    }

    ~StandInOpener() { setenv ("PATH", previousPath.c_str(), 1); }

    /** The arguments it was started with, once it has written them; nothing if it never ran. */
    std::optional<juce::StringArray> arguments() const
    {
        auto deadline = juce::Time::getMillisecondCounter() + 10000;

        while (! record.existsAsFile() && juce::Time::getMillisecondCounter() < deadline)
            juce::Thread::sleep (10);

        juce::MemoryBlock bytes;

        if (! record.loadFileAsData (bytes))
            return std::nullopt;

        juce::StringArray fields;
        auto* text = static_cast<const char*> (bytes.getData());

        for (size_t start = 0, i = 0; i < bytes.getSize(); ++i)
        {
            if (text[i] == 0)
            {
                fields.add (juce::String::fromUTF8 (text + start, (int) (i - start)));
                start = i + 1;
            }
        }

        if (fields.isEmpty() || fields[0].getIntValue() != fields.size() - 1)
            return std::nullopt;

        fields.remove (0);
        return fields;
    }

private:
    juce::File bin, record;
    std::string previousPath;
};

class LinksTest : public ::testing::Test
{
protected:
    ScopedSite site { { "https://orvonic.example", {}, {}, {} } };
};
} // namespace

TEST_F (LinksTest, OnlyTheSitesPagesAndMailAddressesPass)
{
    struct Case
    {
        juce::String link;
        bool allowed;
    };

    const Case cases[] = {
        { "https://orvonic.example/", true },
        { "https://orvonic.example", true },
        { "https://shop.orvonic.example/plugins/", true },
        { "https://a.b.orvonic.example/", true },
        { "HTTPS://ORVONIC.EXAMPLE/My-Account/", true },
        { "  https://orvonic.example/changelog/\n", true },
        { "https://orvonic.example:8443/support/", true },
        { "https://orvonic.example?from=app", true },
        { "https://orvonic.example#top", true },
        { "mailto:support@orvonic.example", true },
        { "MAILTO:Support@ORVONIC.EXAMPLE?subject=Hello%20there&body=Hi", true },
        { "mailto:first.last+tag@orvonic.example", true },

        { "http://orvonic.example/", false },
        { "https://evilorvonic.example/", false },
        { "https://orvonic.example.evil.example/", false },
        { "ftp://orvonic.example/", false },
        { "javascript:alert(1)//https://orvonic.example", false },
        { "", false },
        { "https://", false },
        { "mailto:someone@evil.example", false },
        { "mailto:someone@evilorvonic.example", false },

        // A browser ends the host at "\", "?" and "#" too, and reads "user@" as user information.
        { "https://evil.example\\.orvonic.example/", false },
        { "https://evil.example?.orvonic.example", false },
        { "https://evil.example#.orvonic.example", false },
        { "https://orvonic.example@evil.example/", false },
        { "https://orvonic.example:443@evil.example/", false },
        { "https://user@orvonic.example/", false },
        { "https://orvonic.example/a b", false },
        { "https://orvonic.example/\tpage", false },
        { "https://orvonic.example/" + juce::String::charToString (1), false },

        // A mail program writes to every address it finds, %-decoded, and to "cc" and "bcc".
        { "mailto:a@evil.example,b@orvonic.example", false },
        { "mailto:a@evil.example%2Cb@orvonic.example", false },
        { "mailto:a@evil.example%40orvonic.example", false },
        { "mailto:a@orvonic.example;b@orvonic.example", false },
        { "mailto:a@orvonic.example%0A", false },
        { "mailto:a@orvonic.example?cc=x@evil.example", false },
        { "mailto:a@orvonic.example?subject=Hi&BCC=x@evil.example", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.link.toStdString());
        EXPECT_EQ (isAllowedLink (c.link), c.allowed);
    }
}

TEST_F (LinksTest, HostIsReadTheWayABrowserReadsIt)
{
    const std::pair<const char*, const char*> cases[] = {
        { "https://Shop.Orvonic.Example:8443/x", "shop.orvonic.example" },
        { "https://evil.example\\.orvonic.example/", "evil.example" },
        { "https://evil.example?.orvonic.example", "evil.example" },
        { "https:///evil.example/", "evil.example" },
        { "https://user@orvonic.example/", "" },
        { "orvonic.example/page", "" },
    };

    for (auto& [url, host] : cases)
    {
        SCOPED_TRACE (url);
        EXPECT_EQ (urlHost (url), host);
    }
}

TEST_F (LinksTest, RefusedLinksAreLoggedOnOneLineCutTo120Characters)
{
    CapturingLogger log;
    auto longLink = "https://evil.example/" + juce::String::repeatedString ("x", 200);

    EXPECT_FALSE (openLink ("mailto:someone@evil.example"));
    EXPECT_FALSE (openLink (longLink));
    EXPECT_FALSE (openLink ("https://orvonic.example/a\nlinks: forged"));

    ASSERT_EQ (log.lines.size(), 3);
    EXPECT_EQ (log.lines[0], "links: refused to open mailto:someone@evil.example");
    EXPECT_EQ (log.lines[1], "links: refused to open " + longLink.substring (0, 120));
    EXPECT_EQ (log.lines[2], "links: refused to open https://orvonic.example/a?links: forged");
}

TEST_F (LinksTest, LinkReachesTheBrowserAsOneUnchangedArgument)
{
    TempHome home;
    StandInOpener opener (home.folder());
    auto folder = home.folder().getFullPathName();
    auto link = "https://orvonic.example/search?q=$(touch${IFS}" + folder + "/ran-1)&r=`touch${IFS}" + folder
                + "/ran-2`&s='single'&d=\"double\";touch${IFS}" + folder + "/ran-3";

    ASSERT_TRUE (isAllowedLink (link));
    ASSERT_TRUE (openLink (link));

    auto arguments = opener.arguments();
    ASSERT_TRUE (arguments.has_value());
    EXPECT_EQ (*arguments, juce::StringArray (link));

    for (auto* name : { "ran-1", "ran-2", "ran-3" })
        EXPECT_FALSE (home.folder().getChildFile (name).exists()) << name;
}

TEST_F (LinksTest, ParametersAreEncodedIntoTheLink)
{
    TempHome home;
    StandInOpener opener (home.folder());
    auto url = juce::URL ("https://orvonic.example/orvo-velm/authorize/")
                   .withParameter ("redirect_uri", "http://127.0.0.1:5000/callback")
                   .withParameter ("state", "a b&c");

    ASSERT_TRUE (openLinkWithParameters (url));

    auto arguments = opener.arguments();
    ASSERT_TRUE (arguments.has_value());
    EXPECT_EQ (*arguments, juce::StringArray ("https://orvonic.example/orvo-velm/authorize/"
                                              "?redirect_uri=http%3A%2F%2F127.0.0.1%3A5000%2Fcallback&state=a%20b%26c"));
}

TEST_F (LinksTest, RevealAsksTheFileManagerThenOpensTheParentFolder)
{
    TempHome home;
    StandInOpener opener (home.folder());
    StandInPrograms bus (home.folder());
    bus.add ("gdbus", 1);
    auto file = home.folder().getChildFile ("Downloads/Velm Verb-1.4.2-Linux.run");

    revealInExplorer (file.getFullPathName());

    // The reveal runs on a thread of its own; the bus call ends before xdg-open starts.
    auto arguments = opener.arguments();
    ASSERT_TRUE (arguments.has_value());
    EXPECT_EQ (*arguments, juce::StringArray (home.folder().getChildFile ("Downloads").getFullPathName()));

    auto asked = bus.runsOf ("gdbus");
    ASSERT_EQ (asked.size(), 1u);
    EXPECT_TRUE (asked[0].contains ("['" + platform::fileUri (file.getFullPathName()) + "']"));
}
} // namespace velm::test
