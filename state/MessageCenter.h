#pragma once

#include "model/Library.h"
#include "model/Manifest.h"
#include "model/Marketing.h"
#include "storage/AppPaths.h"

#include <juce_core/juce_core.h>

#include <functional>
#include <mutex>
#include <optional>
#include <set>

namespace velm
{
/** The marketing document in force: the library's while signed in with a library whose
    campaign is not empty, the catalogue's while signed out, otherwise the empty document.
    The reference stays valid as long as `library` and `manifest` do.
*/
const Marketing& marketingInForce (bool signedIn, bool hasLibrary, const Library& library, const Manifest& manifest);

/** What the user did with the marketing elements, kept in "marketing.json", and the usage
    events waiting for upload.

    The document in force and whether the user is signed in are passed to each operation;
    the owner broadcasts the changes the operations report. Everything runs on the message
    thread except takePendingEvents(), which the upload calls on a worker thread: the
    pending events are the one part guarded by a lock.

    The message state is a JSON object: "dismissed" (campaign + ":" + slot of dismissed
    elements), "read" (the newest 200 inbox ids the user has seen), "notified" (ids put on
    the desktop), "last_notify_day" (local "%Y-%m-%d"), and the choices "usage" and "notify".
    Members it does not know are kept.
*/
class MessageCenter final
{
public:
    /** The current time; the local hour and date are taken from it. */
    using Clock = std::function<juce::Time()>;

    /** Most events kept for one upload; later ones are dropped until the next upload. */
    static constexpr int maxPendingEvents = 200;
    /** Most inbox ids kept as read; the oldest go first. */
    static constexpr int maxReadIds = 200;
    /** A notification is put on the desktop only within this long after its `at`. */
    static constexpr juce::int64 notificationWindowSeconds = 172800;
    /** Desktop notifications are shown only from 9:00 to 20:59 local time. */
    static constexpr int firstNotificationHour = 9;
    static constexpr int lastNotificationHour = 20;

    /** Starts from an empty state; nothing is read until load(). */
    explicit MessageCenter (juce::File fileToUse = AppPaths::marketingFile(),
                            Clock clockToUse = &juce::Time::getCurrentTime);

    const juce::File& file() const { return stateFile; }

    /** Reads the file. A missing file, a folder, bad text or anything but a JSON object gives
        an empty state; lists that are not arrays read as empty and their elements that are
        not strings are left out, so the next save() writes a repaired file.
    */
    void load();

    /** Writes the state as one line of JSON, creating the folder first; the file is replaced
        only by complete new text. False when the write failed; callers need not report it.
    */
    bool save() const;

    /** The state that a parsed "marketing.json" stands for: `document` when it is a JSON
        object (else a new empty one), with every list that is not an array removed and
        every element of the lists that is not a string left out. Other members are kept.
    */
    static juce::var repairState (const juce::var& document);

    /** True when the element in `slot` was dismissed in the campaign of `current`. */
    bool isDismissed (const Marketing& current, const juce::String& slot) const;

    /** Remembers the dismissal of `slot` in the current campaign, saves, and records a
        "dismissed" event. Does nothing (and returns false) while the campaign is empty;
        true means the owner broadcasts a change.
    */
    bool dismiss (const Marketing& current, bool signedIn, const juce::String& slot);

    /** True when the user has seen this inbox message. */
    bool isRead (const Marketing::Message& message) const;

    /** The inbox messages of `current` that are not read. */
    int unreadCount (const Marketing& current) const;

    /** Marks the whole inbox of `current` read (keeping the newest maxReadIds ids), saves,
        and records a "shown" event for the slot "inbox". Does nothing (and returns false)
        when nothing is unread; true means the owner broadcasts a change.
    */
    bool markAllRead (const Marketing& current, bool signedIn);

    /** Whether usage events are collected; true until the user chooses. */
    bool usageEnabled() const;

    /** Stores the choice and saves; switching it off also drops the pending events. The
        owner broadcasts a change.
    */
    void setUsageEnabled (bool enabled);

    /** Whether desktop notifications are wanted; the document's `notifyDefault` until the
        user chooses.
    */
    bool notificationsEnabled (const Marketing& current) const;

    /** Stores the choice and saves. The owner broadcasts a change. */
    void setNotificationsEnabled (bool enabled);

    /** Queues one usage event: `kind` is "shown", "clicked", "dismissed" or "notified",
        `slot` where the element sits, `slug` the product it names ("" for none). Nothing is
        queued while the campaign is empty, while signed out, with usage off, for a second
        "shown" of the same campaign and slot in this run, or when maxPendingEvents wait.
    */
    void recordEvent (const Marketing& current, bool signedIn, const juce::String& kind, const juce::String& slot,
                      const juce::String& slug);

    /** Takes every pending event, oldest first, and leaves none. Any thread. */
    juce::Array<juce::var> takePendingEvents();

    /** The body of the upload to "/events": {"events": [the events in order]}. */
    static juce::var eventsBody (const juce::Array<juce::var>& events);

    /** The daily desktop notification. Call it only when a notification can be put on the
        desktop. Between 9:00 and 20:59 local time, when notifications are wanted and none
        was shown today: the first notification of `current`, in document order, that was
        never shown and whose `at` lies within the last notificationWindowSeconds. That one
        is returned for showing and already counted as shown: remembered with today's date,
        saved, and a "notified" event recorded. Otherwise nothing.
    */
    std::optional<Marketing::Message> notifyIfDue (const Marketing& current, bool signedIn);

private:
    bool listContains (const char* key, const juce::String& entry) const;
    juce::Array<juce::var>& listFor (const char* key);

    const juce::File stateFile;
    const Clock clock;
    juce::var marketingState;
    std::set<juce::String> shownThisSession;
    std::mutex eventsLock;
    juce::Array<juce::var> pendingEvents;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MessageCenter)
};
} // namespace velm
