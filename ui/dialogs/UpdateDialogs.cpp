/*
 * Shows the updater's messages and offers in alert windows that do not block: both methods return
 * at once, and the answer to an offer arrives later through onResult.
 */
#include "ui/dialogs/UpdateDialogs.h"

#include "update/UpdateTexts.h"

namespace velm::ui
{
void UpdateDialogs::showInformation (const juce::String& title, const juce::String& message)
{
    auto options = juce::MessageBoxOptions()
                       .withIconType (juce::MessageBoxIconType::InfoIcon)
                       .withTitle (title)
                       .withMessage (message)
                       .withButton (updater::texts::okButton);

    // The cast names the overload that takes a callback pointer; null means nobody is told when
    // the window closes.
    juce::AlertWindow::showAsync (options, static_cast<juce::ModalComponentManager::Callback*> (nullptr));
}

void UpdateDialogs::showOffer (const updater::OfferDialog& offer, std::function<void (int result)> onResult)
{
    auto options =
        juce::MessageBoxOptions()
            .withIconType (offer.critical ? juce::MessageBoxIconType::InfoIcon : juce::MessageBoxIconType::NoIcon)
            .withTitle (offer.title)
            .withMessage (offer.message);

    // withButton returns a changed copy, so the result has to be assigned back.
    for (auto& button : offer.buttons)
        options = options.withButton (button);

    juce::AlertWindow::showAsync (options, std::move (onResult));
}
} // namespace velm::ui
