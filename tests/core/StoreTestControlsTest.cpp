/*
 * Drives the local store's test controls over HTTPS and checks their effect from the program's
 * side. A test posts JSON through control() and then reads the manifest again with tapeBuild(), or
 * looks at the shared transfer rate. The published version outlives a single store, so it is put
 * back after each test.
 */
#include "core/StoreFixture.h"
#include "net/ApiClient.h"
#include "tools/store/CatalogueRoutes.h"
#include "tools/store/DemoData.h"
#include "tools/store/TestControls.h"

namespace velm::test
{
namespace
{
// Fetches the manifest anew on each call, so calls before and after a publish can be compared.
// When the request fails or the product is missing the result is void, and its members then read
// as empty text.
juce::var tapeBuild()
{
    auto json = apiRequest ("GET", "/manifest?platform=linux").json;

    if (auto* products = json["products"].getArray())
        for (auto& product : *products)
            if (product["slug"].toString() == "velm-tape")
                return product["platforms"]["linux"];

    return {};
}
} // namespace

class StoreTestControlsTest : public StoreFixture
{
protected:
    void SetUp() override
    {
        // The base class starts the server on its free port, and the routes below are built with
        // the resulting origin, so it has to run first.
        StoreFixture::SetUp();
        store::addCatalogueRoutes (server, server.origin());
        // The download routes and the controls get the same rate object, which is how a throttle
        // request can reach the downloads.
        store::addDownloadRoutes (server, server.origin(), store::checkAccessToken, rate);
        store::addTestControls (server, rate);
    }

    void TearDown() override
    {
        // Without this the 2.2.0 published by one test would still be there for the next, and
        // RefusesWhatItCannotUse expects 2.1.0.
        store::demo::publishVersion ("velm-tape", "2.1.0");
        StoreFixture::TearDown();
    }

    int control (const std::string& name, const std::string& body)
    {
        httplib::SSLClient client ("127.0.0.1", server.port());
        client.set_ca_cert_path (server.caFile().c_str());
        client.enable_server_certificate_verification (true);
        auto answer = client.Post ((std::string (store::testControlPath) + "/" + name).c_str(), body, "application/json");
        // 0 stands for no HTTP answer at all, such as a failed connection or certificate check,
        // and equals none of the statuses expected here.
        return answer ? answer->status : 0;
    }

    std::shared_ptr<store::TransferRate> rate = std::make_shared<store::TransferRate>();
};

TEST_F (StoreTestControlsTest, PublishingDescribesTheNewInstallerEverywhere)
{
    auto before = tapeBuild();
    ASSERT_EQ (control ("publish", R"({"slug": "velm-tape", "version": "2.2.0"})"), 200);

    auto after = tapeBuild();
    EXPECT_EQ (after["version"].toString(), "2.2.0");
    EXPECT_EQ (after["filename"].toString(), "VelmTape-2.2.0-Linux.run");
    EXPECT_NE (after["sha256"].toString(), before["sha256"].toString());

    // The installer "/download" and "/file" serve is the one the catalogue now describes.
    auto installer = juce::File (juce::String (server.home())).getChildFile ("installers/VelmTape-2.2.0-Linux.run");
    ASSERT_TRUE (installer.existsAsFile());
    EXPECT_EQ (installer.getSize(), (juce::int64) after["size_bytes"]);
}

TEST_F (StoreTestControlsTest, RefusesWhatItCannotUse)
{
    struct Case
    {
        const char* control;
        const char* body;
        int status;
    };

    // The one accepted request comes last, so the rate of 40 read after the loop can only come
    // from it.
    const Case cases[] = {
        { "publish", R"({"slug": "velm-grain", "version": "1.0.0"})", 404 }, // coming soon: no build
        { "publish", R"({"slug": "velm-tape"})", 400 },
        { "publish", "not json", 400 },
        { "throttle", R"({"bytes_per_second": "fast"})", 400 },
        { "throttle", R"({})", 400 },
        { "throttle", R"({"bytes_per_second": 40})", 200 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (std::string (c.control) + " " + c.body);
        EXPECT_EQ (control (c.control, c.body), c.status);
    }

    EXPECT_EQ (rate->get(), 40);
    EXPECT_EQ (tapeBuild()["version"].toString(), "2.1.0");
}

TEST_F (StoreTestControlsTest, RequestsAreReportedInTheOrderTheyArrive)
{
    // The observer is called while the store serves requests, on a thread other than the test's,
    // so the list needs a lock.
    std::mutex lock;
    std::vector<std::string> seen;
    server.observeRequests ([&] (const store::LoggedRequest& request) {
        std::lock_guard<std::mutex> guard (lock);
        seen.push_back (request.method + " " + request.path + "?" + request.query);
    });

    apiRequest ("GET", "/ping");
    apiRequest ("GET", "/manifest?platform=linux");
    // The observer refers to the two locals above and the server runs on until TearDown, so it
    // must be removed before they go. The ping after it must not appear in the list.
    server.observeRequests ({});
    apiRequest ("GET", "/ping");

    std::lock_guard<std::mutex> guard (lock);
    EXPECT_EQ (seen, (std::vector<std::string> { "GET /wp-json/orvo/v1/velm/ping?",
                                                 "GET /wp-json/orvo/v1/velm/manifest?platform=linux" }));
}
} // namespace velm::test
