#pragma once

#include <juce_core/juce_core.h>

#include <vector>

namespace velm
{
/** One order of a customer, as the staff console lists it. */
struct StaffOrder
{
    juce::String id;
    juce::int64 date = 0; ///< seconds since 1970 UTC; 0 when unknown
    juce::String total;   ///< the site's own text, currency included
    juce::StringArray items;
};

/** A customer found by the staff console. */
struct StaffCustomer
{
    juce::String id;
    juce::String name;
    juce::String email;
    std::vector<StaffOrder> orders;
};

/** A beta build and the e-mail addresses of its testers. */
struct StaffBeta
{
    juce::String slug;
    juce::String name;
    juce::String version;
    bool open = false;
    juce::StringArray testers;
};

/** One line of the site's activity log of staff actions. */
struct StaffActivityEntry
{
    juce::int64 time = 0; ///< seconds since 1970 UTC
    juce::String actor;
    juce::String action;
    juce::String summary;
};

/** What the site says about the installers it read again. */
struct StaffInstallerCheck
{
    int checked = 0;
    int found = 0;
    juce::StringArray missing;
};

// Readers of the staff console's answers; like every reader of the site's JSON they never
// fail, and an element that is not an object, or lacks what identifies it, is left out.

/** {"customers": [...]}: customers without an e-mail address and orders without an id are left out. */
std::vector<StaffCustomer> parseStaffCustomers (const juce::var& answer);

/** {"betas": [...]}: builds without a slug are left out; a missing name reads as the slug. */
std::vector<StaffBeta> parseStaffBetas (const juce::var& answer);

/** The one build of a change's answer, {"beta": {...}}; a build with an empty slug when there is none. */
StaffBeta parseStaffBeta (const juce::var& answer);

/** {"entries": [...]}, newest first whatever order the answer has; entries without a summary are left out. */
std::vector<StaffActivityEntry> parseStaffActivity (const juce::var& answer);

/** {"checked", "found", "missing"}. */
StaffInstallerCheck parseStaffInstallerCheck (const juce::var& answer);
} // namespace velm
