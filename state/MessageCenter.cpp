/*
 * Keeps what the user did with marketing elements in one JSON object and queues usage events for
 * upload. User actions change that object in memory, save it, and then offer an event to
 * recordEvent(), which decides whether it is queued. The JSON object is used without a lock and
 * belongs to the message thread; only the pending events are shared with the upload's thread.
 * load() replaces the whole object, so call it before the first change.
 */
#include "state/MessageCenter.h"

#include "model/ReadingRules.h"
#include "net/JsonText.h"
#include "platform/AtomicFile.h"

#include <utility>

namespace velm
{
namespace
{
constexpr const char* dismissedKey = "dismissed";
constexpr const char* readKey = "read";
constexpr const char* notifiedKey = "notified";
constexpr const char* lastNotifyDayKey = "last_notify_day";
constexpr const char* usageKey = "usage";
constexpr const char* notifyKey = "notify";

bool isListKey (const juce::Identifier& name)
{
    return name.toString() == dismissedKey || name.toString() == readKey || name.toString() == notifiedKey;
}

juce::var stringsOf (const juce::Array<juce::var>& elements)
{
    juce::Array<juce::var> strings;

    for (auto& element : elements)
        if (element.isString())
            strings.add (element);

    return strings;
}

juce::String keyFor (const Marketing& current, const juce::String& slot)
{
    return current.campaign + ":" + slot;
}
} // namespace

const Marketing& marketingInForce (bool signedIn, bool hasLibrary, const Library& library, const Manifest& manifest)
{
    // Static because the function returns a reference: the empty document must outlive the call.
    // Both branches of the conditional below are const lvalues of one type, so no temporary copy
    // is made.
    static const Marketing empty;

    if (! signedIn)
        return manifest.marketing;

    return hasLibrary && library.marketing.campaign.isNotEmpty() ? library.marketing : empty;
}

MessageCenter::MessageCenter (juce::File fileToUse, Clock clockToUse)
    : stateFile (std::move (fileToUse)), clock (std::move (clockToUse)), marketingState (new juce::DynamicObject())
{
}

void MessageCenter::load()
{
    // repairState() returns an object even for unusable input. listFor() and the setters rely on
    // that, as they use getDynamicObject() without a null check.
    marketingState = repairState (readJsonFile (stateFile));
}

bool MessageCenter::save() const
{
    stateFile.getParentDirectory().createDirectory();
    return platform::replaceFileAtomically (stateFile, juce::JSON::toString (marketingState, true, 15));
}

juce::var MessageCenter::repairState (const juce::var& document)
{
    auto* repaired = new juce::DynamicObject();
    // The var takes shared ownership of the new object and keeps it alive; `repaired` is just a
    // shortcut for filling it.
    juce::var state (repaired);

    if (auto* object = document.getDynamicObject())
    {
        for (auto& member : object->getProperties())
        {
            // A list member that is not an array matches neither branch and is dropped; listFor()
            // creates it again when it is next needed.
            if (! isListKey (member.name))
                repaired->setProperty (member.name, member.value);
            else if (auto* elements = member.value.getArray())
                repaired->setProperty (member.name, stringsOf (*elements));
        }
    }

    return state;
}

bool MessageCenter::listContains (const char* key, const juce::String& entry) const
{
    if (auto* elements = memberOf (marketingState, key).getArray())
        for (auto& element : *elements)
            if (element.toString() == entry)
                return true;

    return false;
}

// Returns the stored array itself, creating an empty one first if needed, so that add() on the
// result changes the state directly. Use the reference at once: replacing the member or calling
// load() can leave it dangling.
juce::Array<juce::var>& MessageCenter::listFor (const char* key)
{
    auto* object = marketingState.getDynamicObject();
    const juce::Identifier name (key);

    if (! object->getProperty (name).isArray())
        object->setProperty (name, juce::Array<juce::var>());

    return *object->getProperties().getVarPointer (name)->getArray();
}

bool MessageCenter::isDismissed (const Marketing& current, const juce::String& slot) const
{
    return listContains (dismissedKey, keyFor (current, slot));
}

bool MessageCenter::dismiss (const Marketing& current, bool signedIn, const juce::String& slot)
{
    if (current.campaign.isEmpty())
        return false;

    const auto key = keyFor (current, slot);

    // A repeated dismissal adds no second key, but it still saves, records an event and returns
    // true.
    if (! listContains (dismissedKey, key))
        listFor (dismissedKey).add (key);

    save();
    recordEvent (current, signedIn, "dismissed", slot, {});
    return true;
}

bool MessageCenter::isRead (const Marketing::Message& message) const
{
    return listContains (readKey, message.id);
}

int MessageCenter::unreadCount (const Marketing& current) const
{
    int unread = 0;

    for (auto& message : current.inbox)
        if (! isRead (message))
            ++unread;

    return unread;
}

bool MessageCenter::markAllRead (const Marketing& current, bool signedIn)
{
    if (unreadCount (current) == 0)
        return false;

    auto& read = listFor (readKey);

    // isRead() looks at the list being extended, so an id that occurs twice in the inbox is added
    // once.
    for (auto& message : current.inbox)
        if (! isRead (message))
            read.add (message.id);

    // New ids are appended, so the oldest stand at the front. With 195 stored ids and 10 new ones
    // the list has 205, and the first 5 go.
    if (read.size() > maxReadIds)
        read.removeRange (0, read.size() - maxReadIds);

    save();
    recordEvent (current, signedIn, "shown", "inbox", {});
    return true;
}

bool MessageCenter::usageEnabled() const
{
    // An absent member means yes, so collection is on until a choice is stored.
    return isMissing (marketingState, usageKey) || convertToBool (memberOf (marketingState, usageKey));
}

void MessageCenter::setUsageEnabled (bool enabled)
{
    marketingState.getDynamicObject()->setProperty (usageKey, enabled);
    save();

    if (! enabled)
    {
        // The lock is needed because takePendingEvents() may run on the upload's thread. Events it
        // has already taken are not affected.
        std::scoped_lock guard (eventsLock);
        pendingEvents.clear();
    }
}

bool MessageCenter::notificationsEnabled (const Marketing& current) const
{
    if (isMissing (marketingState, notifyKey))
        return current.notifyDefault;

    return convertToBool (memberOf (marketingState, notifyKey));
}

void MessageCenter::setNotificationsEnabled (bool enabled)
{
    marketingState.getDynamicObject()->setProperty (notifyKey, enabled);
    save();
}

void MessageCenter::recordEvent (const Marketing& current, bool signedIn, const juce::String& kind,
                                 const juce::String& slot, const juce::String& slug)
{
    if (current.campaign.isEmpty() || ! signedIn || ! usageEnabled())
        return;

    // Tested after the conditions above, so an element shown while signed out or with usage off
    // does not use up its one "shown" event for this run.
    if (kind == "shown" && ! shownThisSession.insert (keyFor (current, slot)).second)
        return;

    auto* event = new juce::DynamicObject();
    juce::var value (event);
    // Whole seconds since 1970: 1700000000123 ms becomes 1700000000.
    event->setProperty ("t", clock().toMilliseconds() / 1000);
    event->setProperty ("e", kind);
    event->setProperty ("slot", slot);
    event->setProperty ("campaign", current.campaign);
    event->setProperty ("variant", current.variant);

    if (slug.isNotEmpty())
        event->setProperty ("slug", slug);

    // The event is built before locking, so the lock is held just for the size check and the add.
    // A dropped event is freed with `value`.
    std::scoped_lock guard (eventsLock);

    if (pendingEvents.size() < maxPendingEvents)
        pendingEvents.add (std::move (value));
}

juce::Array<juce::var> MessageCenter::takePendingEvents()
{
    std::scoped_lock guard (eventsLock);
    // Swapping in an empty array under the lock means that an event recorded meanwhile lands
    // either in this batch or in the next, never in both.
    return std::exchange (pendingEvents, {});
}

juce::var MessageCenter::eventsBody (const juce::Array<juce::var>& events)
{
    auto* body = new juce::DynamicObject();
    juce::var value (body);
    body->setProperty ("events", events);
    return value;
}

std::optional<Marketing::Message> MessageCenter::notifyIfDue (const Marketing& current, bool signedIn)
{
    if (current.notifications.empty() || ! notificationsEnabled (current))
        return {};

    // Read once, so that the hour, the date and the age test below all refer to the same moment.
    const auto now = clock();

    // Compares whole hours: 20:59 still passes because its hour is 20, while 21:00 does not.
    if (now.getHours() < firstNotificationHour || now.getHours() > lastNotificationHour)
        return {};

    const auto today = now.formatted ("%Y-%m-%d");

    if (readString (marketingState, lastNotifyDayKey) == today)
        return {};

    const auto seconds = now.toMilliseconds() / 1000;

    // Both ends of the window are included: at second 1000000, an `at` from 827200 to 1000000
    // qualifies. Entries passed over are not marked, so one that lies in the future can still come
    // up later.
    for (auto& notification : current.notifications)
    {
        // Compared this way round so that an `at` near the int64 limits cannot overflow.
        if (notification.at > seconds || notification.at < seconds - notificationWindowSeconds
            || listContains (notifiedKey, notification.id))
            continue;

        // The id prevents a repeat on later days and the date blocks further notifications today.
        // Both are stored even when recordEvent() queues nothing, for example while signed out.
        listFor (notifiedKey).add (notification.id);
        marketingState.getDynamicObject()->setProperty (lastNotifyDayKey, today);
        save();
        recordEvent (current, signedIn, "notified", "notify", {});
        return notification;
    }

    return {};
}
} // namespace velm
