#pragma once

#include <juce_core/juce_core.h>

#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace velm::store
{
/** One order of a demo customer. */
struct DeskOrder
{
    std::string id;
    juce::int64 date = 0; ///< seconds since 1970 UTC
    std::string total;
    std::vector<std::string> items;
};

struct DeskCustomer
{
    std::string id;
    std::string name;
    std::string email;
    std::vector<DeskOrder> orders;
};

/** A beta build and who may test it. */
struct DeskBeta
{
    std::string slug;
    std::string name;
    std::string version;
    bool open = false;
    std::vector<std::string> testers;
};

/** One line of the activity log. */
struct DeskEntry
{
    juce::int64 time = 0; ///< seconds since 1970 UTC
    std::string actor;    ///< the staff member's e-mail address
    std::string action;   ///< a machine-readable name, e.g. "beta.close"
    std::string summary;  ///< a sentence for people
};

/** The demo site's back office, which the staff console works on: customers and their
    orders, beta builds with their testers, and the activity log of staff actions. Safe on
    the store's threads.
*/
class StaffDesk final
{
public:
    /** The demo data, with a few earlier log entries. */
    StaffDesk();

    /** Customers whose name or e-mail address contains `query`, ignoring case; at most 20. */
    std::vector<DeskCustomer> findCustomers (const std::string& query) const;

    /** The e-mail address an order's mail goes to; nothing for an unknown order. */
    std::optional<std::string> recipientOf (const std::string& orderId) const;

    std::vector<DeskBeta> betas() const;
    std::optional<DeskBeta> beta (const std::string& slug) const;

    /** Opens or closes a beta; nothing for an unknown one. */
    std::optional<DeskBeta> setOpen (const std::string& slug, bool open);

    enum class TesterChange
    {
        done,
        unknownBeta,
        unchanged ///< already a tester when adding, not one when removing
    };

    TesterChange addTester (const std::string& slug, const std::string& email);
    TesterChange removeTester (const std::string& slug, const std::string& email);

    void record (const std::string& actor, const std::string& action, const std::string& summary);

    /** The log, newest first. */
    std::vector<DeskEntry> activity() const;

private:
    DeskBeta* find (const std::string& slug);

    mutable std::mutex lock;
    std::vector<DeskCustomer> customers;
    std::vector<DeskBeta> builds;
    std::vector<DeskEntry> log; ///< oldest first
};
} // namespace velm::store
