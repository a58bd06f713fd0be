#pragma once

#include "tools/store/DownloadRoutes.h"
#include "tools/store/Store.h"

#include <memory>

namespace velm::store
{
/** Where the test controls live below the origin; the store serves them only when asked to
    (velm-store --test-controls), for scripts that drive the client from outside.
*/
inline constexpr const char* testControlPath = "/test-control";

/** Routes that change the demo store while it runs, as the real site changes under a user:

    - POST testControlPath + "/publish" {"slug": "velm-verb", "version": "1.4.3"}: the
      product's build is published anew at that version, with a fresh installer; the
      catalogue and "/download" describe it from then on. 404 for a product without a build.
    - POST testControlPath + "/throttle" {"bytes_per_second": 40}: installer files go out at
      that speed from the next piece on, a running transfer included; 0 is full speed.

    Both answer {"ok": true}, and 400 for a body they cannot use.
*/
void addTestControls (Store& store, std::shared_ptr<TransferRate> rate);
} // namespace velm::store
