/*
 * Translates a product's action into the state of its button, setting every aspect anew because
 * the same button is reused as the action changes.
 */
#include "ui/cards/ActionButton.h"

namespace velm::ui
{
namespace
{
VelmButton::Style styleFor (const ProductAction& action)
{
    using Kind = ProductAction::Kind;

    // There is no default, so a compiler that checks switches can point out a new kind that has no
    // style yet.
    switch (action.kind)
    {
        case Kind::Install:
        case Kind::Update:
        case Kind::SignInToInstall:
        case Kind::Review:
            return VelmButton::Style::Primary;
        case Kind::Buy:
            return action.emphasis ? VelmButton::Style::Primary : VelmButton::Style::Secondary;
        case Kind::None:
        case Kind::Repair:
        case Kind::Installed:
        case Kind::PreOrdered:
        case Kind::ComingSoon:
        case Kind::InProgress:
            break;
    }

    return VelmButton::Style::Secondary;
}
} // namespace

void applyAction (VelmButton& button, const ProductAction& action)
{
    button.setButtonText (action.label.isNotEmpty() ? action.label : juce::String ("Details"));
    button.setVisible (action.kind != ProductAction::Kind::None);
    button.setEnabled (action.enabled);

    // Progress is passed on only when it differs, so repeated refreshes with the same value leave
    // the button's progress alone.
    if (! juce::approximatelyEqual (button.getProgress(), action.progress))
        button.setProgress (action.progress);

    button.setStyle (styleFor (action));
}
} // namespace velm::ui
