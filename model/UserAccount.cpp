/*
 * Reads the signed-in user's account from a JSON answer and derives the short text shown in place
 * of an avatar. Missing members fall back to defaults, so parseAccount always returns a usable
 * record. initials() works from that record alone and never returns an empty string.
 */
#include "model/UserAccount.h"

#include "model/ReadingRules.h"

namespace velm
{
UserAccount parseAccount (const juce::var& value)
{
    UserAccount account;
    account.displayName = readString (value, "display_name");
    account.email = readString (value, "email");
    account.accountUrl = readString (value, "account_url");
    account.avatarUrl = readString (value, "avatar_url");
    account.admin = convertToBool (memberOf (value, "admin"));

    const auto& vantry = memberOf (value, "vantry");

    // Without this object the subscription keeps its defaults: not available, not active, and no
    // end time.
    if (isJsonObject (vantry))
    {
        auto& subscription = account.subscription;
        subscription.available = convertToBool (memberOf (vantry, "available"));
        subscription.active = convertToBool (memberOf (vantry, "active"));
        subscription.renews = convertToBool (memberOf (vantry, "renews"));
        subscription.plan = readString (vantry, "plan");
        subscription.until = convertToInt64 (memberOf (vantry, "until"));
        subscription.subscribeUrl = readString (vantry, "subscribe_url");
        subscription.manageUrl = readString (vantry, "manage_url");
    }

    return account;
}

juce::String initials (const UserAccount& account)
{
    auto text = account.displayName.isNotEmpty() ? account.displayName : account.email;

    // Applies to a display name too, so a name that is itself an address does not lend letters
    // from its domain.
    if (text.containsChar ('@'))
        text = text.upToFirstOccurrenceOf ("@", false, false);

    juce::String collected;
    bool atTokenStart = true;

    // Takes the first character after each run of separators and stops at two. "Ana Maria Lopez"
    // gives "AM", and "jo.k-smith" gives "JK". A leading or doubled separator only sets the flag
    // again, so it adds nothing.
    for (auto p = text.getCharPointer(); ! p.isEmpty() && collected.length() < 2; ++p)
    {
        const auto c = *p;

        if (c == ' ' || c == '.' || c == '_' || c == '-')
        {
            atTokenStart = true;
            continue;
        }

        if (atTokenStart)
            collected += juce::String::charToString (c).toUpperCase();

        atTokenStart = false;
    }

    // Reached with nothing collected when the text is empty or holds separators only, such as
    // "._-".
    return collected.isEmpty() ? juce::String ("O") : collected;
}
} // namespace velm
