/*
 * Checks how a catalogue entry, the user's library, the installed formats, a download job, the
 * connection and the sign-in state combine into the one action offered for a product. Each table
 * row is a Case that names just what differs from a plain situation: a released product for $49
 * with a ready build, signed in, online, not owned, not installed and without a job. check() turns
 * the row into the real types, calls productActionFor() and compares every field of the result, so
 * an expectation left out of a row is still tested against its default.
 */
#include "state/ProductStatus.h"

#include <gtest/gtest.h>

namespace velm
{
namespace
{
using Kind = ProductAction::Kind;
using State = DownloadJob::State;

// "none" leaves the product without a build for this platform, while "publishing" gives it one
// that is not ready; the two lead to different labels.
enum class Build
{
    none,
    ready,
    publishing
};

// Designated initialisers must follow the order of declaration, so a new field has to be named in
// the rows at the same place it has here.
struct Case
{
    const char* name;
    // catalogue entry
    const char* status = "released";
    bool requiresAccount = true;
    // Text, not a number, and compared as such: "0" is free, while "0.00" is for sale and shown as
    // "$0".
    const char* price = "49";
    Build build = Build::ready;
    // library state; nullptr for no library item
    const char* libraryState = nullptr;
    // installation: versions of found formats; "-" for a found format without a version
    std::vector<const char*> installed {};
    // newest job
    std::optional<State> job {};
    // Used only when the row has a job. 40 of 100 gives "40%" and 0.4; a total of 0 gives "0%" and
    // 0 instead of a division by zero.
    juce::int64 downloaded = 0, total = 0;
    // Without a usable connection an install or update keeps its kind, label and emphasis, but is
    // disabled and the detail names the reason.
    Connectivity connectivity = Connectivity::Online;
    bool signedIn = true;
    // While a sign-in is running the same button stays in place, but disabled, so it cannot be
    // started twice.
    bool signingIn = false;
    // expected
    Kind kind = Kind::None;
    const char* label = "";
    const char* detail = "";
    bool enabled = false;
    bool emphasis = false;
    // -1 means that there is no progress to show, as opposed to 0 for a download that has just
    // begun.
    float progress = -1.0f;
};

Product makeProduct (const Case& c)
{
    Product p;
    // This slug ties the product to its library item, its installation and its job; check()
    // repeats it in all three.
    p.slug = "velm-verb";
    p.name = "Velm Verb";
    p.status = c.status;
    p.requiresAccount = c.requiresAccount;
    p.price = c.price;
    p.currency = "USD";
    p.productUrl = "https://localhost/verb/";
    // Turns up in the details of products not yet released: "Arrives spring" and "Coming spring".
    p.launchText = "spring";

    if (c.build != Build::none)
    {
        PlatformBuild b;
        b.ready = c.build == Build::ready;
        b.version = "1.2.0";
        b.sizeBytes = 100;
        p.build = b;
    }

    return p;
}

void check (const Case& c)
{
    SCOPED_TRACE (c.name);
    Manifest manifest;
    manifest.products.push_back (makeProduct (c));

    Library library;
    if (c.libraryState != nullptr)
        library.items.push_back ({ "velm-verb", c.libraryState, true });

    InstallationMap installed;
    // A product that is not installed has no entry in the map at all, rather than an entry without
    // formats.
    if (! c.installed.empty())
    {
        Installation installation;
        // With several formats the older one decides: 1.2.0 beside 1.1.9 asks for the update
        // "1.1.9 to 1.2.0". A dash becomes an empty version, which leads to a repair.
        for (auto* version : c.installed)
            installation.formats.push_back ({ "VST3", "~/.vst3/x", juce::String (version) == "-" ? "" : version, true });
        installed["velm-verb"] = installation;
    }

    std::optional<DownloadJob> job;
    if (c.job)
    {
        DownloadJob j;
        j.slug = "velm-verb";
        j.state = *c.job;
        // Waiting, downloading and awaiting jobs pass this text through as the detail. Finished
        // and failed jobs are ignored, and the product is judged as if there were none.
        j.statusText = "job text";
        j.downloadedBytes = c.downloaded;
        j.totalBytes = c.total;
        job = j;
    }

    // The third value is true just when the row names a library state, so rows without one run as
    // if no library had been loaded.
    ProductContext context { manifest, library, c.libraryState != nullptr, installed, c.connectivity, c.signedIn, c.signingIn };
    auto action = productActionFor (manifest.products[0], context, job);

    EXPECT_EQ (action.kind, c.kind);
    EXPECT_EQ (action.label, c.label);
    EXPECT_EQ (action.detail, c.detail);
    EXPECT_EQ (action.enabled, c.enabled);
    EXPECT_EQ (action.emphasis, c.emphasis);
    // The progress is a computed float, hence the comparison with a small tolerance.
    EXPECT_FLOAT_EQ (action.progress, c.progress);
}
} // namespace

TEST (ProductStatus, Table)
{
    // The library state is weighed against the catalogue: "preorder" counts while the product is
    // still on pre-order, but once it is released the user is offered "Buy" again. "owned",
    // "subscribed" and "beta" all lead to an install when a build is ready, and differ in the
    // detail at most.
    const Case cases[] = {
        { .name = "public free, not in library: installable signed out", .requiresAccount = false, .price = "0",
          .signedIn = false, .kind = Kind::Install, .label = "Install", .detail = "Free, no account needed",
          .enabled = true, .emphasis = true },
        { .name = "free with account, signed out", .price = "0", .signedIn = false, .kind = Kind::SignInToInstall,
          .label = "Sign in to install", .detail = "Free with an account", .enabled = true },
        { .name = "free with account, sign-in running", .price = "0", .signedIn = false, .signingIn = true,
          .kind = Kind::SignInToInstall, .label = "Sign in to install", .detail = "Free with an account" },
        { .name = "free with account, signed in", .price = "0", .kind = Kind::Install, .label = "Install",
          .detail = "Version 1.2.0", .enabled = true, .emphasis = true },
        { .name = "price 0.00 is not free", .price = "0.00", .kind = Kind::Buy, .label = "Buy", .detail = "$0",
          .enabled = true },
        { .name = "paid, not owned", .kind = Kind::Buy, .label = "Buy", .detail = "$49", .enabled = true },
        { .name = "owned, installed up to date", .libraryState = "owned", .installed = { "1.2.0" },
          .kind = Kind::Installed, .label = "Installed", .detail = "Version 1.2.0" },
        { .name = "owned, one format older", .libraryState = "owned", .installed = { "1.2.0", "1.1.9" },
          .kind = Kind::Update, .label = "Update", .detail = "1.1.9 to 1.2.0", .enabled = true, .emphasis = true },
        { .name = "owned, update while offline", .libraryState = "owned", .installed = { "1.1.9" },
          .connectivity = Connectivity::Offline, .kind = Kind::Update, .label = "Update",
          .detail = "Needs a connection", .emphasis = true },
        { .name = "owned, install while out of date", .libraryState = "owned",
          .connectivity = Connectivity::OutOfDate, .kind = Kind::Install, .label = "Install",
          .detail = "Update Orvo Velm first", .emphasis = true },
        { .name = "owned, install before the first refresh", .libraryState = "owned",
          .connectivity = Connectivity::Unknown, .kind = Kind::Install, .label = "Install",
          .detail = "Needs a connection", .emphasis = true },
        { .name = "owned, unreadable version", .libraryState = "owned", .installed = { "-" }, .kind = Kind::Repair,
          .label = "Repair", .detail = "Reinstall version 1.2.0", .enabled = true, .emphasis = true },
        { .name = "owned, no build here", .build = Build::none, .libraryState = "owned", .kind = Kind::None,
          .label = "Not available for Linux yet" },
        { .name = "owned, build being published", .build = Build::publishing, .libraryState = "owned",
          .kind = Kind::InProgress, .label = "Updating", .detail = "A new build is being published" },
        { .name = "subscribed shows the installable detail", .libraryState = "subscribed", .kind = Kind::Install,
          .label = "Install", .detail = "Version 1.2.0", .enabled = true, .emphasis = true },
        { .name = "subscribed without a build", .build = Build::none, .libraryState = "subscribed",
          .kind = Kind::None, .label = "Not available for Linux yet", .detail = "Included with Vantry" },
        { .name = "beta", .libraryState = "beta", .kind = Kind::Install, .label = "Install",
          .detail = "Beta build, for testers", .enabled = true, .emphasis = true },
        { .name = "pre-order offered", .status = "preorder", .kind = Kind::Buy, .label = "Pre-order",
          .detail = "$49 until launch", .enabled = true },
        { .name = "pre-ordered", .status = "preorder", .libraryState = "preorder", .kind = Kind::PreOrdered,
          .label = "Pre-ordered", .detail = "Arrives spring" },
        { .name = "preorder state but released product", .libraryState = "preorder", .kind = Kind::Buy,
          .label = "Buy", .detail = "$49", .enabled = true },
        { .name = "coming soon", .status = "coming_soon", .kind = Kind::ComingSoon, .label = "See what it does",
          .detail = "Coming spring", .enabled = true },
        { .name = "waiting job", .libraryState = "owned", .job = State::Waiting, .kind = Kind::InProgress,
          .label = "Queued", .detail = "job text" },
        { .name = "downloading job", .libraryState = "owned", .job = State::Downloading, .downloaded = 40,
          .total = 100, .kind = Kind::InProgress, .label = "40%", .detail = "job text", .progress = 0.4f },
        { .name = "downloading job with total 0", .libraryState = "owned", .job = State::Downloading,
          .kind = Kind::InProgress, .label = "0%", .detail = "job text", .progress = 0.0f },
        { .name = "awaiting confirmation", .libraryState = "owned", .job = State::AwaitingConfirmation,
          .kind = Kind::Review, .label = "Review", .detail = "job text" },
        { .name = "finished job does not count", .libraryState = "owned", .installed = { "1.2.0" },
          .job = State::Finished, .kind = Kind::Installed, .label = "Installed", .detail = "Version 1.2.0" },
        { .name = "failed job does not count", .libraryState = "owned", .job = State::Failed, .kind = Kind::Install,
          .label = "Install", .detail = "Version 1.2.0", .enabled = true, .emphasis = true },
    };

    for (auto& c : cases)
        check (c);
}

TEST (ProductStatus, OwnershipFallsBackToTheCatalogue)
{
    Manifest manifest;
    Product unknown;
    unknown.slug = "nowhere";
    Library library;
    InstallationMap installed;
    // The remaining members keep their defaults. Manifest, library and installations are all
    // empty, so nothing can be found for the slug.
    ProductContext context { manifest, library, false, installed };

    // An unknown product yields an empty ownership, and from that no action, instead of an error.
    EXPECT_EQ (ownershipOf (unknown, context), "");
    EXPECT_EQ (productActionFor (unknown, context, std::nullopt).kind, Kind::None);
}
} // namespace velm
