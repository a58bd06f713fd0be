/*
 * Turns the parsed JSON answers of the staff console into plain records. Each parser walks one
 * named array, or one object, reads the members through the shared reading rules, and then decides
 * whether the element is worth keeping. Unusable elements are dropped one by one, so a bad entry
 * does not cost the rest of the answer. The functions hold no state.
 */
#include "model/StaffRecords.h"

#include "model/ReadingRules.h"

#include <algorithm>

namespace velm
{
namespace
{
StaffBeta readBeta (const juce::var& value)
{
    StaffBeta beta;

    // A non-object gives a record with an empty slug, which is how callers recognise that there is
    // no build.
    if (! isJsonObject (value))
        return beta;

    beta.slug = readString (value, "slug");
    beta.name = readString (value, "name");

    if (beta.name.isEmpty())
        beta.name = beta.slug;

    beta.version = readString (value, "version");
    beta.open = convertToBool (memberOf (value, "open"));
    beta.testers = readStrings (value, "testers");
    beta.testers.removeEmptyStrings();
    return beta;
}
} // namespace

std::vector<StaffCustomer> parseStaffCustomers (const juce::var& answer)
{
    std::vector<StaffCustomer> customers;

    for (auto& element : readArray (answer, "customers"))
    {
        StaffCustomer customer { readString (element, "id"), readString (element, "name"),
                                 readString (element, "email"), {} };

        // Tested after the reads, which yield defaults for a non-object. The e-mail address
        // decides; a customer with an empty id or name is still kept.
        if (! isJsonObject (element) || customer.email.isEmpty())
            continue;

        for (auto& order : readArray (element, "orders"))
        {
            StaffOrder record { readString (order, "id"), readInt64 (order, "date", 0), readString (order, "total"),
                                readStrings (order, "items") };

            // A rejected order leaves its customer in the list, possibly with no orders at all.
            if (isJsonObject (order) && record.id.isNotEmpty())
                customer.orders.push_back (record);
        }

        customers.push_back (customer);
    }

    return customers;
}

std::vector<StaffBeta> parseStaffBetas (const juce::var& answer)
{
    std::vector<StaffBeta> betas;

    // readBeta does not reject a missing slug itself, so the list filters here, while
    // parseStaffBeta hands the empty record to its caller.
    for (auto& element : readArray (answer, "betas"))
        if (auto beta = readBeta (element); beta.slug.isNotEmpty())
            betas.push_back (beta);

    return betas;
}

StaffBeta parseStaffBeta (const juce::var& answer)
{
    return readBeta (memberOf (answer, "beta"));
}

std::vector<StaffActivityEntry> parseStaffActivity (const juce::var& answer)
{
    std::vector<StaffActivityEntry> entries;

    for (auto& element : readArray (answer, "entries"))
    {
        StaffActivityEntry entry { readInt64 (element, "time", 0), readString (element, "actor"),
                                   readString (element, "action"), readString (element, "summary") };

        if (isJsonObject (element) && entry.summary.isNotEmpty())
            entries.push_back (entry);
    }

    // Stable, so entries of the same second keep the order of the answer. Entries without a time
    // carry 0 and sink behind those with later times.
    std::stable_sort (entries.begin(), entries.end(),
                      [] (const StaffActivityEntry& a, const StaffActivityEntry& b) { return a.time > b.time; });
    return entries;
}

StaffInstallerCheck parseStaffInstallerCheck (const juce::var& answer)
{
    // Clamped while still 64 bits wide, so the cast to int cannot overflow: -5 becomes 0 and
    // 5000000000 becomes 1000000.
    auto count = [&answer] (const char* name) {
        return (int) juce::jlimit ((juce::int64) 0, (juce::int64) 1000000, readInt64 (answer, name, 0));
    };

    return { count ("checked"), count ("found"), readStrings (answer, "missing") };
}
} // namespace velm
