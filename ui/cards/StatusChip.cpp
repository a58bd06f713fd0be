/*
 * Turns a product's catalogue status and what the user holds of it into the text and colour of one
 * chip. The tests run in order of precedence and the first match wins, so a "coming_soon" product
 * reads "Coming soon" even when held is "owned".
 */
#include "ui/cards/StatusChip.h"

#include <cmath>

namespace velm::ui
{
namespace
{
juce::String dollars (const juce::String& price)
{
    // "49.00" parses to 49 and gives "$49", while "49.5" gives "$49.50".
    auto amount = price.trim().getDoubleValue();

    // Whole amounts beyond what an integer holds are shown with decimals rather than overflowing.
    if (std::abs (amount) < 1.0e15 && amount == std::floor (amount))
        return "$" + juce::String ((juce::int64) amount);

    return "$" + juce::String (amount, 2);
}
} // namespace

StatusChip statusChip (const AppState& state, const Product& product)
{
    auto* entry = state.manifest.find (product.slug);

    if (entry == nullptr)
        return {};

    auto held = state.ownership (*entry);

    if (entry->status == "coming_soon")
        return { "Coming soon", StatusChip::outline };

    if (entry->status == "preorder")
        return held == "preorder" ? StatusChip { "Pre-ordered", StatusChip::sienna }
                                  : StatusChip { "Pre-order", StatusChip::accent };

    if (held == "beta")
        return { "Beta", StatusChip::sienna };

    if (held == "owned")
        return { "Owned", StatusChip::sienna };

    if (held == "subscribed")
        return { "Vantry", StatusChip::sienna };

    // A held value that no test above caught falls to the price unless it is one of the two free
    // ones.
    if (held != "free_public" && held != "free_account")
        return { dollars (entry->price), StatusChip::accent };

    return { "Free", StatusChip::muted };
}
} // namespace velm::ui
