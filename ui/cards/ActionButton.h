#pragma once

#include "state/ProductStatus.h"
#include "ui/widgets/VelmButton.h"

namespace velm::ui
{
/** Shows a product's action on its button: the label ("Details" when there is none), hidden
    for no action, enabled as the action says, its download progress, and the style of its
    kind: primary for install, update, sign-in-to-install and review, and for a buy that
    asks for emphasis; secondary for everything else.
*/
void applyAction (VelmButton& button, const ProductAction& action);
} // namespace velm::ui
