/*
 * Defines the state object's constructor and destructor out of line, both defaulted.
 */
#include "model/AppState.h"

namespace velm
{
AppState::AppState() = default;

AppState::~AppState() = default;

int AppState::activeJobCount() const
{
    return 0;
}
} // namespace velm
