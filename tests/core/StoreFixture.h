#pragma once

#include "site/SiteConstants.h"
#include "tools/store/Store.h"

#include <gtest/gtest.h>

namespace velm::test
{
/** Points the program at other site values for the lifetime of the object. */
class ScopedSite final
{
public:
    explicit ScopedSite (const site::Overrides& overrides) { site::overrideForTesting (overrides); }
    ~ScopedSite() { site::restoreBuildValues(); }

    JUCE_DECLARE_NON_COPYABLE (ScopedSite)
};

/** A local store on a free port of 127.0.0.1, with the program pointed at it. */
class StoreFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE (server.start());
        site::overrideForTesting ({ juce::String (server.origin()), juce::String (server.caFile()), {}, {} });
    }

    void TearDown() override
    {
        server.stop();
        site::restoreBuildValues();
    }

    /** The full path below the origin of an API path. */
    static std::string api (const std::string& path) { return velm::store::apiBasePath + path; }

    velm::store::Store server;
};
} // namespace velm::test
