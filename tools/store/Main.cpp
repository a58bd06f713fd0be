/*
 * Runs the demo store as a command-line program. It parses the options, registers the routes on
 * one Store, starts it, then waits for a signal and stops it. Setup comes before start, so the
 * first request already meets the complete store. Two objects are shared between parts: the staff
 * desk, which the sign-in callback and the admin routes use, and the transfer rate, which the
 * download routes read and the test controls receive.
 */
#include "tools/store/AdminRoutes.h"
#include "tools/store/ArtworkRoutes.h"
#include "tools/store/AuthRoutes.h"
#include "tools/store/CatalogueRoutes.h"
#include "tools/store/DemoAccount.h"
#include "tools/store/DemoData.h"
#include "tools/store/DownloadRoutes.h"
#include "tools/store/EventRoutes.h"
#include "tools/store/Store.h"
#include "tools/store/TestControls.h"
#include "tools/store/UpdateRoutes.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <thread>

namespace
{
// A signal handler may do very little, so it only sets this flag, of a type that can be written
// from one, and main does the actual shutdown.
volatile std::sig_atomic_t stopRequested = 0;

void requestStop (int)
{
    stopRequested = 1;
}

// Returns 2 for a bad command line, which scripts can tell from the 1 of a failed setup or start.
int usage()
{
    std::cerr << "usage: velm-store [--port N] [--home FOLDER] [--auto-approve[=staff]] [--extra-products N]\n"
                 "                  [--no-update] [--request-log FILE] [--test-controls]\n"
                 "Serves the demo store on https://localhost:N (default 8443), bound to 127.0.0.1.\n"
                 "--auto-approve: the sign-in page signs the demo user in without asking;\n"
                 "--auto-approve=staff: the demo staff member, who can also unlock the staff console;\n"
                 "--extra-products N: N more products with pictures in the catalogue, for a large one;\n"
                 "--no-update: the update endpoint offers no newer release of the client.\n"
                 "--request-log FILE: one line per request received, \"METHOD path?query\", as it arrives.\n"
                 "--test-controls: for test scripts, POST /test-control/publish {\"slug\", \"version\"}\n"
                 "  publishes a new build of a product, /test-control/throttle {\"bytes_per_second\"}\n"
                 "  slows installer files down (0: full speed).\n";
    return 2;
}
} // namespace

int main (int argc, char** argv)
{
    velm::store::StoreOptions options;
    options.port = 8443;
    velm::store::AuthOptions auth;
    auto extraProducts = 0;
    auto offerUpdate = true;
    std::string requestLog;
    auto testControls = false;

    for (int i = 1; i < argc; ++i)
    {
        const std::string argument (argv[i]);
        // Accepts "--port=8500" and "--port 8500". The second form advances `i`, so the loop does
        // not read the value as an option of its own. A name that stands last without a value
        // gives null, and the argument then falls through to the usage text.
        auto value = [&] (const std::string& name) -> const char* {
            if (argument.rfind (name + "=", 0) == 0)
                return argv[i] + name.size() + 1;

            return argument == name && i + 1 < argc ? argv[++i] : nullptr;
        };

        // Compared as a whole, so "--auto-approve=" with anything but "staff" ends in the usage
        // text.
        if (argument == "--auto-approve")
        {
            auth.autoApprove = true;
        }
        else if (argument == "--auto-approve=staff")
        {
            auth.autoApprove = true;
            auth.autoApproveAccount = velm::store::demoStaffAccount;
        }
        else if (auto* port = value ("--port"))
        {
            options.port = std::atoi (port);
        }
        else if (auto* home = value ("--home"))
        {
            options.home = home;
        }
        else if (argument == "--no-update")
        {
            offerUpdate = false;
        }
        else if (auto* extra = value ("--extra-products"))
        {
            extraProducts = std::atoi (extra);
        }
        else if (auto* file = value ("--request-log"))
        {
            requestLog = file;
        }
        else if (argument == "--test-controls")
        {
            testControls = true;
        }
        else
        {
            return usage();
        }
    }

    // std::atoi gives 0 for text that is no number, so "--port abc" is caught here too.
    if (options.port <= 0 || options.port > 65535 || extraProducts < 0 || extraProducts > 10000)
        return usage();

    velm::store::Store store (options);
    auto origin = "https://localhost:" + std::to_string (options.port);
    auto desk = std::make_shared<velm::store::StaffDesk>();
    // The callback holds its own share of the desk and records the unlock under the account's
    // email.
    auth.onStaffUnlock = [desk] (const std::string& account) {
        desk->record (velm::store::demo::emailOf (account), "console.unlock", "Unlocked the staff console");
    };

    velm::store::addCatalogueRoutes (store, origin);
    velm::store::addAuthRoutes (store, origin, auth);
    velm::store::addAdminRoutes (store, desk);
    // The rate starts at 0, full speed, and stays there unless the test controls are on. Because
    // the file route reads it for each piece, a change also affects transfers already running.
    auto rate = std::make_shared<velm::store::TransferRate>();
    velm::store::addDownloadRoutes (store, origin, velm::store::checkAccessToken, rate);
    velm::store::addEventRoutes (store, std::make_shared<velm::store::EventLog>(), true);
    velm::store::addArtworkRoutes (store);
    velm::store::demo::setExtraProducts (extraProducts);
    velm::store::addExtraArtworkRoutes (store, extraProducts);

    // This step can fail because the demo update is signed with a key from the home folder, so its
    // result is checked before going on.
    if (! velm::store::addUpdateRoutes (store, origin))
    {
        std::cerr << "velm-store: could not sign the demo update with the key in " << store.home() << "\n";
        return 1;
    }

    // Comes after addUpdateRoutes, so the release marked as not available is the last one given to
    // the store.
    if (! offerUpdate)
    {
        velm::store::UpdateRelease none;
        none.available = false;
        velm::store::serveRelease (store, none);
    }

    if (testControls)
        velm::store::addTestControls (store, rate);

    std::ofstream requests;

    if (! requestLog.empty())
    {
        // Opened for appending, so earlier runs' lines stay. A log that cannot be opened ends the
        // program, so a script does not wait for lines that never come.
        requests.open (requestLog, std::ios::app);

        if (! requests)
        {
            std::cerr << "velm-store: could not write the request log " << requestLog << "\n";
            return 1;
        }

        store.observeRequests ([&requests] (const velm::store::LoggedRequest& request) {
            // A request for "/a" with query "b=1" is logged as "GET /a?b=1". std::endl flushes
            // each line, so a script can follow the file while the store runs.
            requests << request.method << " " << request.path << (request.query.empty() ? "" : "?") << request.query
                     << std::endl;
        });
    }

    if (! store.start())
    {
        std::cerr << "velm-store: could not start on 127.0.0.1:" << options.port << " with the keys in " << store.home()
                  << "\n";
        return 1;
    }

    std::signal (SIGINT, requestStop);
    std::signal (SIGTERM, requestStop);
    std::cout << "Orvo Velm local store at " << origin << " (CA " << store.caFile() << "). Ctrl+C stops it."
              << std::endl;

    // Looks at the flag every 200 ms, so stopping may lag the signal by about that long.
    while (stopRequested == 0)
        std::this_thread::sleep_for (std::chrono::milliseconds (200));

    store.stop();
    // The observer refers to `requests`, which is destroyed before `store` because it was declared
    // later. Clearing it leaves the store no dangling reference.
    store.observeRequests ({});
    return 0;
}
