#pragma once

#include "core/SignInSupport.h"
#include "tools/store/AdminRoutes.h"
#include "tools/store/AuthorizePage.h"
#include "tools/store/CatalogueRoutes.h"
#include "tools/store/DemoAccount.h"
#include "tools/store/Replies.h"

namespace velm::test
{
/** The site's pages as a browser sees them: it opens a link the program handed to the
    browser, chooses `decision` on the page and follows the redirect to the loopback
    receiver. Returns the receiver's whole answer; empty when the site did not redirect.
*/
inline std::string answerInBrowser (const store::Store& server, const juce::URL& link, const std::string& decision)
{
    httplib::SSLClient browser ("127.0.0.1", server.port());
    browser.set_ca_cert_path (server.caFile().c_str());
    browser.enable_server_certificate_verification (true);

    httplib::Params form;

    for (int i = 0; i < link.getParameterNames().size(); ++i)
        form.emplace (link.getParameterNames()[i].toStdString(), link.getParameterValues()[i].toStdString());

    form.emplace ("decision", decision);
    auto answer = browser.Post (store::authorizePath, form);

    if (! answer || answer->status != 302)
        return {};

    auto back = juce::String (answer->get_header_value ("Location"));
    auto target = "/" + back.fromFirstOccurrenceOf ("://", false, false).fromFirstOccurrenceOf ("/", false, false);
    return exchangeRaw (receiverPort (link), browserGet (target.toStdString(), receiverPort (link)));
}

/** A header of a request the store received; empty when it had none. */
inline std::string headerOf (const store::LoggedRequest& request, const std::string& name)
{
    auto found = request.headers.find (name);
    return found != request.headers.end() ? found->second : std::string();
}

/** A signed-in session of one of the demo site's accounts, as "/token" would have given it. */
inline void signInAs (AuthSession& session, const std::string& account)
{
    auto tokens = store::TokenRegistry::shared().issueTokens (account);
    auto* answer = new juce::DynamicObject();
    answer->setProperty ("access_token", juce::String (tokens.accessToken));
    answer->setProperty ("refresh_token", juce::String (tokens.refreshToken));
    answer->setProperty ("expires_in", tokens.expiresIn);
    session.storeTokens (juce::var (answer));
}

/** Every file below `folder` whose bytes hold `text`. */
inline juce::StringArray filesHolding (const juce::File& folder, const juce::String& text)
{
    juce::StringArray holding;

    for (auto& entry : juce::RangedDirectoryIterator (folder, true, "*", juce::File::findFiles))
    {
        juce::MemoryBlock bytes;
        entry.getFile().loadFileAsData (bytes);

        if (bytes.toString().contains (text))
            holding.add (entry.getFile().getFullPathName());
    }

    return holding;
}

/** A temporary home and a local store with the catalogue, sign-in and staff routes, its
    activity log recording staff unlocks, and the program pointed at it.
*/
class StaffFixture : public SignInFixture
{
protected:
    void SetUp() override
    {
        SignInFixture::SetUp();
        addRoutes ({});
    }

    /** Sets the store's routes up again with other sign-in options. */
    void addRoutes (store::AuthOptions options)
    {
        options.onStaffUnlock = [desk = desk] (const std::string& account) {
            desk->record (store::demo::emailOf (account), "console.unlock", "Unlocked the staff console");
        };
        store::addCatalogueRoutes (server, server.origin());
        store::addAuthRoutes (server, server.origin(), options);
        store::addAdminRoutes (server, desk);
    }

    void TearDown() override
    {
        SignInFixture::TearDown();

        for (auto& line : log.lines())
        {
            EXPECT_FALSE (line.contains ("staff-")) << line;
        }
    }

    /** The requests for an API path (without its query) received so far. */
    std::vector<store::LoggedRequest> requestsFor (const std::string& apiPath) const
    {
        std::vector<store::LoggedRequest> found;

        for (auto& request : server.requests())
            if (request.path == api (apiPath))
                found.push_back (request);

        return found;
    }

    std::shared_ptr<store::StaffDesk> desk = std::make_shared<store::StaffDesk>();
};
} // namespace velm::test
