#pragma once

#include "tools/store/StaffDesk.h"
#include "tools/store/Store.h"

#include <memory>

namespace velm::store
{
/** The staff console's routes below "/admin/" of the API base, working on `desk`:

        GET  /admin/customers?search=<text>     customers by name or e-mail, with their orders
        POST /admin/orders/resend               {"order"}: sends the order's e-mail again
        GET  /admin/betas                       beta builds with their testers
        POST /admin/betas/state                 {"slug", "open"}
        POST /admin/betas/testers/add           {"slug", "email"}
        POST /admin/betas/testers/remove        {"slug", "email"}
        POST /admin/installers/reread           reads the installers folder again
        GET  /admin/activity                    the activity log, newest first

    Every route needs a valid staff token in "X-Orvo-Velm-Token" (401 without one or with
    an expired one, 403 for an account that is not staff); a session's access token is not
    one. Every search and every change is written to the desk's activity log.
*/
void addAdminRoutes (Store& store, std::shared_ptr<StaffDesk> desk);
} // namespace velm::store
