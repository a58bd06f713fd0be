#pragma once

#include "update/UpdatePresenter.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm::ui
{
/** The self-update's alerts and offer as the framework's asynchronous alert windows (or
    the native boxes when the look-and-feel asks for them), not tied to any window.
*/
class UpdateDialogs final : public updater::UpdatePresenter
{
public:
    UpdateDialogs() = default;

    void showInformation (const juce::String& title, const juce::String& message) override;
    void showOffer (const updater::OfferDialog& offer, std::function<void (int result)> onResult) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (UpdateDialogs)
};
} // namespace velm::ui
