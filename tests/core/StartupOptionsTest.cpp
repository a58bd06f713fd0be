/*
 * Checks how command-line parameters become startup options and deep links, how a link is
 * shortened for the log, and how a reinstall request reaches the download queue. The parsing tests
 * hand literal parameters to the functions and compare what comes back. The reinstall tests fill
 * an AppState's catalogue in memory, call reinstallProduct and look at the jobs it queued. They
 * run in a temporary home with the site set to a closed local port, so no server is needed.
 */
#include "app/StartupOptions.h"
#include "site/SiteConstants.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

namespace velm
{
TEST (StartupOptions, EachParameterMatchesOneOptionExactlyAsWritten)
{
    using Kind = StartupOption::Kind;

    struct Case
    {
        const char* parameter;
        // With nullopt the parameter must match nothing, and the value and delayMs of that row are
        // not compared.
        std::optional<Kind> kind;
        const char* value;
        int delayMs;
    };

    // The delay belongs to the kind, not to the text: both snapshot rows expect 16000 ms. A value
    // starts after the first equals sign and may hold others, so "--snapshot=a=b" gives "a=b".
    const Case cases[] = {
        { "--page=downloads", Kind::Page, "downloads", 0 },
        { "--page=Anything", Kind::Page, "Anything", 0 },
        { "--bench", Kind::Bench, "", 5000 },
        { "--snapshot=shots/today", Kind::Snapshot, "shots/today", 16000 },
        { "--snapshot=a=b", Kind::Snapshot, "a=b", 16000 },
        { "--sign-in", Kind::SignIn, "", 0 },
        { "--reinstall=velm-verb", Kind::Reinstall, "velm-verb", 6000 },
        { "--install=velm-verb", Kind::Install, "velm-verb", 6000 },
        { "--product=velm-verb", Kind::Product, "velm-verb", 1500 },
        // Names are case-sensitive and whole: nothing else matches.
        { "--Page=downloads", std::nullopt, "", 0 },
        { "--SIGN-IN", std::nullopt, "", 0 },
        { "--benchmark", std::nullopt, "", 0 },
        { "--bench=3", std::nullopt, "", 0 },
        { "--sign-in=now", std::nullopt, "", 0 },
        { "-page=downloads", std::nullopt, "", 0 },
        { "--page", std::nullopt, "", 0 },
        { " --bench", std::nullopt, "", 0 },
        { "orvo-velm://install/velm-verb", std::nullopt, "", 0 },
        // An empty value is no option.
        { "--page=", std::nullopt, "", 0 },
        { "--install=", std::nullopt, "", 0 },
        { "--snapshot=", std::nullopt, "", 0 },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.parameter);
        auto option = StartupOption::match (c.parameter);
        // This has to stop the test on a mismatch, because the lines below read *c.kind, which is
        // only defined when the row expects an option.
        ASSERT_EQ (option.has_value(), c.kind.has_value());

        if (option)
        {
            EXPECT_EQ (option->kind, *c.kind);
            EXPECT_EQ (option->value, c.value);
            EXPECT_EQ (option->delayMs, c.delayMs);
        }
    }
}

TEST (StartupOptions, OptionsKeepTheParametersOrderAndLinksAreUnquoted)
{
    // Of these eight parameters the first, fourth and last are options. "--Page=settings" fails on
    // its capital letter and is dropped without disturbing the ones after it.
    juce::StringArray parameters { "--product=velm-comp", "'orvo-velm://install/velm-verb'", "--Page=settings",
                                   "--page=downloads",   "\"ORVO-VELM://downloads\"",         "https://example.com/",
                                   "orvo-velm:/install", "--sign-in" };

    auto options = StartupOption::find (parameters);
    ASSERT_EQ (options.size(), 3u);
    EXPECT_EQ (options[0].kind, StartupOption::Kind::Product);
    EXPECT_EQ (options[1].kind, StartupOption::Kind::Page);
    EXPECT_EQ (options[1].value, "downloads");
    EXPECT_EQ (options[2].kind, StartupOption::Kind::SignIn);

    // Single and double quotes are both taken off. The scheme is matched in either case but the
    // link is returned as it was written. The https address and the link with only one slash are
    // left out.
    EXPECT_EQ (StartupOption::deepLinks (parameters),
               juce::StringArray ({ "orvo-velm://install/velm-verb", "ORVO-VELM://downloads" }));
}

TEST (StartupOptions, ALinkInTheLogIsOneLineOfAtMost120Characters)
{
    auto longLink = "orvo-velm://install/" + juce::String::repeatedString ("a", 200);
    // The part before the repeated letter has 20 characters, so the link has 220 and the log keeps
    // that part and 100 of the 200 letters.
    EXPECT_EQ (linkForLog (longLink), longLink.substring (0, 120));

    // A link is outside input: it cannot start a line of its own in the log.
    EXPECT_EQ (linkForLog ("orvo-velm://downloads\nsign-in: done"), "orvo-velm://downloads?sign-in: done");
}

namespace
{
class ReinstallTest : public ::testing::Test
{
protected:
    // Puts the product straight into the manifest with a build marked ready, so a reinstall finds
    // something to download without the catalogue being fetched first.
    void addProduct (const juce::String& slug, bool requiresAccount)
    {
        Product product;
        product.slug = slug;
        product.name = slug;
        product.price = "49";
        product.requiresAccount = requiresAccount;
        PlatformBuild build;
        build.ready = true;
        build.version = "1.0.0";
        build.sizeBytes = 1000;
        product.build = build;
        state.manifest.products.push_back (product);
    }

    // A closed local port, kept until the state and its download thread are gone.
    struct ClosedSite
    {
        ClosedSite() { site::overrideForTesting ({ "https://127.0.0.1:9", {}, {}, {} }); }
        ~ClosedSite() { site::restoreBuildValues(); }
    };

    // Members are destroyed in reverse order, so this one must stay first: declared after the
    // state, it would bring the build's site values back while the download thread could still be
    // running.
    ClosedSite closedSite;
    test::TempHome home;
    AppState state;
};
} // namespace

TEST_F (ReinstallTest, QueuesTheProductWhateverIsInstalled)
{
    addProduct ("velm-verb", true);
    addProduct ("velm-drift", false);

    // Installed at the catalogue's version: its own button would say "Installed".
    Installation installation;
    installation.formats.push_back ({ "VST3", "/plugins/velm-verb.vst3", "1.0.0", true });
    state.installed["velm-verb"] = installation;

    EXPECT_TRUE (reinstallProduct (state, "velm-verb"));
    EXPECT_TRUE (reinstallProduct (state, "velm-drift"));

    // Only the existence of the jobs and publicFree are checked, not how far they got, since the
    // download thread may already have tried the closed port.
    auto verb = state.downloads.latestJobFor ("velm-verb");
    auto drift = state.downloads.latestJobFor ("velm-drift");
    ASSERT_TRUE (verb.has_value());
    ASSERT_TRUE (drift.has_value());
    EXPECT_FALSE (verb->publicFree);
    // Free to the public: downloaded without the account.
    EXPECT_TRUE (drift->publicFree);
}

TEST_F (ReinstallTest, ASlugTheCatalogueDoesNotKnowDoesNothing)
{
    addProduct ("velm-verb", true);

    // The second slug differs from a known one only in case, so slugs are compared exactly. The
    // empty job list shows that a refusal leaves nothing queued.
    EXPECT_FALSE (reinstallProduct (state, "velm-gone"));
    EXPECT_FALSE (reinstallProduct (state, "VELM-VERB"));
    EXPECT_TRUE (state.downloads.jobs().empty());
}
} // namespace velm
