#pragma once

#include <juce_core/juce_core.h>

#include <functional>

namespace velm::updater
{
/** The offer of a release, as the user is to see it. */
struct OfferDialog
{
    juce::String title;
    juce::String message;

    /** In order; the first one installs. */
    juce::StringArray buttons;

    /** A critical offer shows the information icon and installs however it is closed. */
    bool critical = false;
};

/** Everything of the self-update that the user sees or that ends the program. The
    self-update calls it on the message thread only; nothing waits for a dialog.
*/
class UpdatePresenter
{
public:
    virtual ~UpdatePresenter() = default;

    /** An information alert with one "OK" button. */
    virtual void showInformation (const juce::String& title, const juce::String& message) = 0;

    /** Shows the offer and later calls `onResult` once with the answer: 1 for the first of
        two buttons, 0 for the second or for closing the dialog. A single button may answer 0;
        a critical offer installs whatever the answer.
    */
    virtual void showOffer (const OfferDialog& offer, std::function<void (int result)> onResult) = 0;

    /** Asks the program to quit, as closing its window would; by default through
        requestApplicationQuit().
    */
    virtual void requestQuit();
};

/** The running application's quit request (`systemRequestedQuit`), which asks first while
    downloads or installs run; nothing when there is no application.
*/
void requestApplicationQuit();
} // namespace velm::updater
