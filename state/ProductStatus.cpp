/*
 * Works out the one button and detail line a product shows, from the catalogue, the library, the
 * installed formats and the newest download job. productActionFor() tries the sources in a fixed
 * order and the first match wins: a running job, then the launch status, then ownership. Products
 * the user may install go on to installable(), which compares the installed versions with the
 * current build. Nothing is stored or changed here, so the result is only as fresh as the context
 * passed in.
 */
#include "state/ProductStatus.h"

#include "platform/PlatformNames.h"

#include <cmath>

namespace velm
{
namespace
{
using Kind = ProductAction::Kind;

// Gives nothing for a job that has ended, which lets productActionFor() go on to the product's own
// status. The other states start as InProgress, and AwaitingConfirmation alone changes the kind.
// `progress` keeps its default of -1 except while downloading.
std::optional<ProductAction> jobAction (const DownloadJob& job)
{
    using State = DownloadJob::State;

    if (DownloadJob::isTerminal (job.state))
        return std::nullopt;

    ProductAction action;
    action.kind = Kind::InProgress;
    action.detail = job.statusText;

    switch (job.state)
    {
        case State::Waiting: action.label = "Queued"; break;
        case State::Paused: action.label = "Paused"; break;
        case State::Checking: action.label = "Checking"; break;
        case State::Installing: action.label = "Installing"; break;
        case State::AwaitingConfirmation:
            action.kind = Kind::Review;
            action.label = "Review";
            break;
        case State::Downloading:
            // A total below 1 counts as 0% and avoids a division by zero. The casts to double
            // prevent integer division: 50 of 200 bytes gives 0.25 and the label "25%".
            action.progress = job.totalBytes < 1 ? 0.0f : (float) ((double) job.downloadedBytes / (double) job.totalBytes);
            action.label = juce::String ((int) std::lround (action.progress * 100.0f)) + "%";
            break;
        case State::Finished:
        case State::Failed:
        case State::Cancelled: break;
    }

    return action;
}

bool anyFound (const Installation& installation)
{
    return std::any_of (installation.formats.begin(), installation.formats.end(),
                        [] (const InstalledFormat& f) { return f.found; });
}

bool foundWithoutVersion (const Installation& installation)
{
    return std::any_of (installation.formats.begin(), installation.formats.end(),
                        [] (const InstalledFormat& f) { return f.found && f.version.isEmpty(); });
}

// Expects a product the user may install; ownership is checked by the caller. Missing and
// unfinished builds are handled first, since the version comparisons need a ready build.
ProductAction installable (const Product& product, const ProductContext& context)
{
    ProductAction action;

    if (! product.build)
    {
        action.label = notAvailableHereLabel();
        return action;
    }

    auto& build = *product.build;

    if (! build.ready)
    {
        action.kind = Kind::InProgress;
        action.label = "Updating";
        action.detail = "A new build is being published";
        return action;
    }

    auto found = context.installed.find (product.slug);

    // An entry in the map is not enough: one whose formats were all not found counts as not
    // installed.
    if (found != context.installed.end() && anyFound (found->second))
    {
        auto& installation = found->second;

        // An older format outranks one without a version, so Update is tried before Repair. With
        // build 1.3, a format at 1.2 gives "1.2 to 1.3"; if none is older but one has no version,
        // the result is Repair.
        if (hasFormatOlderThan (installation, build.version))
        {
            action.kind = Kind::Update;
            action.label = "Update";
            action.detail = lowestInstalledVersion (installation) + " to " + build.version;
        }
        else if (! foundWithoutVersion (installation))
        {
            auto lowest = lowestInstalledVersion (installation);
            action.kind = Kind::Installed;
            action.label = "Installed";
            action.detail = "Version " + (lowest.isNotEmpty() ? lowest : build.version);
            // Returns before the shared ending, so an up-to-date product keeps a disabled button
            // without emphasis.
            return action;
        }
        else
        {
            action.kind = Kind::Repair;
            action.label = "Repair";
            action.detail = "Reinstall version " + build.version;
        }
    }
    else
    {
        action.kind = Kind::Install;
        action.label = "Install";
        action.detail = "Version " + build.version;
    }

    // Install, Update and Repair meet here. All three need the site, so without a connection the
    // button is disabled and the detail gives the reason instead of the version.
    action.emphasis = true;
    action.enabled = context.connectivity == Connectivity::Online;

    if (! action.enabled)
        action.detail = context.connectivity == Connectivity::OutOfDate ? "Update Orvo Velm first" : "Needs a connection";

    return action;
}
} // namespace

juce::String notAvailableHereLabel()
{
    return juce::String ("Not available for ") + platform::names::systemName + " yet";
}

juce::String ownershipOf (const Product& product, const ProductContext& context)
{
    // The library's state wins over the catalogue. A product the library does not list falls
    // through to the catalogue rules below.
    if (context.hasLibrary)
        if (auto* item = context.library.find (product.slug))
            return item->state;

    auto* entry = context.manifest.find (product.slug);

    if (entry == nullptr)
        return {};

    if (! entry->requiresAccount)
        return "free_public";

    // The price is compared as text, so only exactly "0" makes the product free.
    return entry->price == "0" ? "free_account" : "available";
}

ProductAction productActionFor (const Product& product, const ProductContext& context,
                                const std::optional<DownloadJob>& latestJob)
{
    // Just the slug of `product` is used; everything else comes from the catalogue's entry. A slug
    // unknown there gives the default action, even when a job exists.
    auto* entry = context.manifest.find (product.slug);

    if (entry == nullptr)
        return {};

    if (latestJob)
        if (auto action = jobAction (*latestJob))
            return *action;

    auto& p = *entry;
    auto state = ownershipOf (p, context);
    ProductAction action;

    // Checked before ownership, so a product that is not out yet offers its page even if the
    // library lists it. Without a page address the button is disabled.
    if (p.status == "coming_soon")
    {
        action.kind = Kind::ComingSoon;
        action.label = "See what it does";
        action.detail = p.launchText.isNotEmpty() ? "Coming " + p.launchText : juce::String ("Coming soon");
        action.enabled = p.productUrl.isNotEmpty();
        return action;
    }

    if (p.status == "preorder")
    {
        if (state != "preorder")
        {
            action.kind = Kind::Buy;
            action.label = "Pre-order";
            action.detail = priceLabel (p) + " until launch";
            action.enabled = true;
        }
        else
        {
            action.kind = Kind::PreOrdered;
            action.label = "Pre-ordered";
            action.detail = "Arrives " + launchLabel (p);
        }

        return action;
    }

    if (state == "beta" || state == "free_public" || state == "owned" || state == "subscribed"
        || (state == "free_account" && context.signedIn))
    {
        action = installable (p, context);

        if (action.kind == Kind::Install && state == "beta")
            action.detail = "Beta build, for testers";
        else if (action.kind == Kind::Install && state == "free_public")
            action.detail = "Free, no account needed";
        else if (state == "subscribed" && action.detail.isEmpty())
            action.detail = "Included with Vantry";

        return action;
    }

    // Reached only while signed out, as the signed-in case returned above. The button is disabled
    // while a sign-in is already running.
    if (state == "free_account")
    {
        action.kind = Kind::SignInToInstall;
        action.label = "Sign in to install";
        action.detail = "Free with an account";
        action.enabled = ! context.signingIn;
        return action;
    }

    // The fallback for every ownership state not handled above, "available" among them.
    action.kind = Kind::Buy;
    action.label = "Buy";
    action.detail = priceLabel (p);
    action.enabled = true;
    return action;
}
} // namespace velm
