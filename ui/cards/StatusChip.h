#pragma once

#include "state/AppState.h"

namespace velm::ui
{
/** The short status a product tile shows under its description. */
struct StatusChip
{
    /** Colour schemes of the chip. */
    enum Tone
    {
        muted = 0,   ///< free
        accent = 1,  ///< to buy or pre-order
        outline = 2, ///< coming soon
        sienna = 3   ///< the user's own: owned, subscribed, pre-ordered, beta
    };

    juce::String text;
    int tone = muted;
};

/** The chip for a product: "Coming soon", "Pre-ordered", "Pre-order", "Beta", "Owned",
    "Vantry", its price such as "$49" or "$49.50" (whatever the currency), or "Free", from
    its catalogue status and its library state. An empty text for a product missing from
    the catalogue.
*/
StatusChip statusChip (const AppState& state, const Product& product);
} // namespace velm::ui
