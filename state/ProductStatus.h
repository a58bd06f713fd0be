#pragma once

#include "installs/Detection.h"
#include "installs/DownloadJob.h"
#include "state/Connectivity.h"
#include "model/Library.h"
#include "model/Manifest.h"

#include <optional>

namespace velm
{
/** The button, detail line and progress shown for one product. */
struct ProductAction
{
    enum class Kind
    {
        None,
        Install,
        Update,
        Repair,
        Installed,
        SignInToInstall,
        Buy,
        PreOrdered,
        ComingSoon,
        InProgress,
        Review
    };

    Kind kind = Kind::None;
    juce::String label;
    juce::String detail;
    bool enabled = false;
    bool emphasis = false;
    float progress = -1.0f;
};

/** Everything a product's status is computed from, as the central state publishes it. */
struct ProductContext
{
    const Manifest& manifest;
    const Library& library;
    bool hasLibrary = false;
    const InstallationMap& installed;
    Connectivity connectivity = Connectivity::Unknown;
    bool signedIn = false;
    bool signingIn = false;
};

/** The label shown for a product that has no build for this platform. */
juce::String notAvailableHereLabel();

/** The account's relation to the product: its library state, or "free_public", "free_account"
    or "available" from the catalogue; "" when the catalogue does not know it.
*/
juce::String ownershipOf (const Product& product, const ProductContext& context);

/** The product's status; `latestJob` is the newest download job of the product, if any. */
ProductAction productActionFor (const Product& product, const ProductContext& context,
                                const std::optional<DownloadJob>& latestJob);
} // namespace velm
