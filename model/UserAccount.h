#pragma once

#include <juce_core/juce_core.h>

namespace velm
{
/** The state of the account's subscription (the "vantry" object of the account answer). */
struct SubscriptionStatus
{
    /** The subscription can be offered to this account. */
    bool available = false;
    /** The subscription is running. */
    bool active = false;
    /** It renews by itself at `until`. */
    bool renews = false;
    /** "monthly" or "yearly". */
    juce::String plan;
    /** End or renewal time, Unix seconds. */
    juce::int64 until = 0;
    juce::String subscribeUrl;
    juce::String manageUrl;
};

/** Who is signed in. A record of defaults stands for "no account". */
struct UserAccount
{
    juce::String displayName;
    juce::String email;
    juce::String accountUrl;
    juce::String avatarUrl;
    /** A staff account. */
    bool admin = false;
    SubscriptionStatus subscription;
};

/** Reads the "/me" answer; never fails. Anything that is not a JSON object reads as no
    account, and "vantry" is read only when it is an object.
*/
UserAccount parseAccount (const juce::var& value);

/** Up to two upper-case letters for the avatar: the first letters of the first words of the
    display name, or of the e-mail address before its "@"; "O" when there are none.
*/
juce::String initials (const UserAccount& account);
} // namespace velm
