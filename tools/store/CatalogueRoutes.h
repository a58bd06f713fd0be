#pragma once

#include "tools/store/Store.h"

namespace velm::store
{
/** "/ping" and "/manifest" with the demo data. `origin` is the address the client uses
    for the store, so that the catalogue's links point back at it.
*/
void addCatalogueRoutes (Store& store, const std::string& origin);
} // namespace velm::store
