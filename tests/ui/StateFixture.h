#pragma once

#include "site/SiteConstants.h"
#include "state/AppState.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace velm::ui::test
{
/** A real state in a temporary home, pointed at a closed local port with updates off, so
    that nothing a test starts can reach a real site. Records are set directly.
*/
class StateFixture : public ::testing::Test
{
protected:
    /** Stores a session, as a finished browser sign-in does. */
    void signIn()
    {
        auto* answer = new juce::DynamicObject();
        answer->setProperty ("access_token", "access");
        answer->setProperty ("refresh_token", "refresh");
        answer->setProperty ("expires_in", 3600);
        state.auth.storeTokens (juce::var (answer));
    }

    /** Drops the session and the account, as a finished sign-out does. */
    void signOut()
    {
        state.auth.clearTokens();
        state.account = {};
        state.betaSlugs.clear();
        state.hasLibrary = false;
    }

    /** Tells the listeners about the records set so far, at once. */
    void broadcast() { state.sendSynchronousChangeMessage(); }

    static Product product (const juce::String& slug)
    {
        Product p;
        p.slug = slug;
        p.name = slug;
        PlatformBuild build;
        build.ready = true;
        build.version = "1.0.0";
        build.sizeBytes = 1000;
        p.build = build;
        return p;
    }

    static Marketing::Message message (const juce::String& id, const juce::String& title, const juce::String& text = {},
                                       const juce::String& actionKind = {}, const juce::String& slug = {})
    {
        Marketing::Message m;
        m.id = id;
        m.title = title;
        m.text = text;
        m.action.kind = actionKind;
        m.action.slug = slug;
        return m;
    }

    /** Puts `count` messages with ids `prefix` + index into the catalogue's document, the one
        in force while signed out.
    */
    void fillInbox (int count, const juce::String& prefix = "m")
    {
        state.manifest.marketing.inbox.clear();

        for (int i = 0; i < count; ++i)
            state.manifest.marketing.inbox.push_back (
                message (prefix + juce::String (i), "Message " + juce::String (i)));
    }

private:
    struct ClosedSite
    {
        ClosedSite() { site::overrideForTesting ({ "https://127.0.0.1:9", {}, {}, {} }); }
        ~ClosedSite() { site::restoreBuildValues(); }
    };

    ClosedSite closedSite;
    velm::test::TempHome home;

protected:
    AppState state;
};
} // namespace velm::ui::test
