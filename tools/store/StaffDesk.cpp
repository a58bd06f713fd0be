/*
 * Keeps customers, beta builds and a staff activity log in memory, filled with demo data by the
 * constructor. Public methods take one mutex and hand out copies, so a caller can keep a result
 * while other threads change the desk. Changes to betas go through a private lookup that returns a
 * pointer into the list, used only while the mutex is held. Changing a beta does not write to the
 * log; that takes a separate call to record.
 */
#include "tools/store/StaffDesk.h"

#include <algorithm>

namespace velm::store
{
namespace
{
constexpr size_t mostCustomersFound = 20;
constexpr juce::int64 hour = 60 * 60;
constexpr juce::int64 day = 24 * hour;

juce::int64 nowSeconds()
{
    return juce::Time::currentTimeMillis() / 1000;
}

bool containsIgnoringCase (const std::string& text, const std::string& part)
{
    // Both sides become juce::String because std::string has no comparison that ignores case.
    return juce::String (text).containsIgnoreCase (juce::String (part));
}

bool sameAddress (const std::string& a, const std::string& b)
{
    return juce::String (a).equalsIgnoreCase (juce::String (b));
}
} // namespace

StaffDesk::StaffDesk()
{
    // Read once, so that all demo dates are offsets from the same moment: an order placed at now -
    // 6 * day is six days old at each start of the program.
    auto now = nowSeconds();

    customers = {
        { "c-101",
          "Ada Brandt",
          "ada.brandt@example.com",
          { { "1042", now - 41 * day, "$149.00", { "Velm Verb" } },
            { "1107", now - 6 * day, "$0.00", { "Velm Tape" } } } },
        { "c-102",
          "Bo Lindqvist",
          "bo@lindqvist.example",
          { { "1063", now - 30 * day, "$228.00", { "Velm Comp", "Velm Grain" } } } },
        { "c-103",
          "Carla Mendes",
          "carla.mendes@example.org",
          { { "1088", now - 12 * day, "$99.00", { "Vantry yearly" } } } },
        { "c-104", "Dario Rossi", "dario@rossi-audio.example", {} },
        { "c-105",
          "Demo User",
          "demo@orvonic.test",
          { { "1001", now - 90 * day, "$149.00", { "Velm Verb" } },
            { "1050", now - 35 * day, "$99.00", { "Vantry yearly" } },
            { "1111", now - 2 * day, "$59.00", { "Velm Mod (pre-order)" } } } },
        { "c-106", "Emeka Obi", "emeka.obi@example.net", { { "1094", now - 9 * day, "$79.00", { "Velm Grain" } } } },
    };

    builds = {
        { "velm-lab",
          "Velm Lab",
          "0.9.0",
          true,
          { "demo@orvonic.test", "ada.brandt@example.com", "bo@lindqvist.example" } },
        { "velm-verb", "Velm Verb", "3.0.0-beta.2", false, { "carla.mendes@example.org" } },
    };

    // Entries must be listed oldest first, here 72, 52 and 26 hours ago, because record appends
    // and activity reverses the list without sorting.
    log = {
        { now - 3 * day, "ops@orvonic.test", "beta.open", "Opened the beta of Velm Lab" },
        { now - 2 * day - 4 * hour, "ops@orvonic.test", "beta.tester.add",
          "Added bo@lindqvist.example to the testers of Velm Lab" },
        { now - 26 * hour, "support@orvonic.test", "order.resend",
          "Re-sent the e-mail of order 1088 to carla.mendes@example.org" },
    };
}

std::vector<DeskCustomer> StaffDesk::findCustomers (const std::string& query) const
{
    std::lock_guard<std::mutex> guard (lock);
    std::vector<DeskCustomer> found;

    for (auto& customer : customers)
        if (found.size() < mostCustomersFound &&
            (containsIgnoringCase (customer.name, query) || containsIgnoringCase (customer.email, query)))
            found.push_back (customer);

    return found;
}

std::optional<std::string> StaffDesk::recipientOf (const std::string& orderId) const
{
    // Searches customer by customer and returns the first match, which relies on an order id
    // belonging to one customer.
    std::lock_guard<std::mutex> guard (lock);

    for (auto& customer : customers)
        for (auto& order : customer.orders)
            if (order.id == orderId)
                return customer.email;

    return std::nullopt;
}

std::vector<DeskBeta> StaffDesk::betas() const
{
    std::lock_guard<std::mutex> guard (lock);
    return builds;
}

std::optional<DeskBeta> StaffDesk::beta (const std::string& slug) const
{
    std::lock_guard<std::mutex> guard (lock);

    for (auto& build : builds)
        if (build.slug == slug)
            return build;

    return std::nullopt;
}

// Takes no lock itself: the callers already hold `lock`, which is not recursive, so locking here
// or calling beta() from them would deadlock. The pointer refers to an element of `builds` and
// must not be used after the lock is released.
DeskBeta* StaffDesk::find (const std::string& slug)
{
    for (auto& build : builds)
        if (build.slug == slug)
            return &build;

    return nullptr;
}

std::optional<DeskBeta> StaffDesk::setOpen (const std::string& slug, bool open)
{
    std::lock_guard<std::mutex> guard (lock);
    auto* build = find (slug);

    if (build == nullptr)
        return std::nullopt;

    build->open = open;
    // Copies the build while the lock is still held, so the caller sees the state this call left.
    return *build;
}

StaffDesk::TesterChange StaffDesk::addTester (const std::string& slug, const std::string& email)
{
    std::lock_guard<std::mutex> guard (lock);
    auto* build = find (slug);

    if (build == nullptr)
        return TesterChange::unknownBeta;

    // Addresses that differ only in case count as the same tester, which keeps duplicates out of
    // the list. The spelling stored first stays.
    for (auto& tester : build->testers)
        if (sameAddress (tester, email))
            return TesterChange::unchanged;

    build->testers.push_back (email);
    return TesterChange::done;
}

StaffDesk::TesterChange StaffDesk::removeTester (const std::string& slug, const std::string& email)
{
    std::lock_guard<std::mutex> guard (lock);
    auto* build = find (slug);

    if (build == nullptr)
        return TesterChange::unknownBeta;

    // Erasing one match is enough, since addTester refuses an address that is already listed in
    // any case.
    auto found = std::find_if (build->testers.begin(), build->testers.end(),
                               [&email] (const std::string& tester) { return sameAddress (tester, email); });

    if (found == build->testers.end())
        return TesterChange::unchanged;

    build->testers.erase (found);
    return TesterChange::done;
}

void StaffDesk::record (const std::string& actor, const std::string& action, const std::string& summary)
{
    std::lock_guard<std::mutex> guard (lock);
    // The time is taken under the lock, so entries are stamped in the order in which they are
    // appended.
    log.push_back ({ nowSeconds(), actor, action, summary });
}

std::vector<DeskEntry> StaffDesk::activity() const
{
    std::lock_guard<std::mutex> guard (lock);
    // Reversing by position keeps entries of the same second in the right order, which sorting by
    // `time` alone would not ensure.
    return { log.rbegin(), log.rend() };
}
} // namespace velm::store
