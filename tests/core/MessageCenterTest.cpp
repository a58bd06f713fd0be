/*
 * Drives a MessageCenter against a JSON state file in a temporary home, with a clock the tests set
 * by hand; one plain test checks which marketing document is in force. Documents are parsed from
 * JSON text and passed into the calls, so one center can meet several campaigns in turn. Effects
 * are checked through return values, the file read back from disk and the pending events, which
 * leave the queue when they are read. A restart is played by a second MessageCenter on the same
 * file, which knows the earlier choices once load() has run.
 */
#include "state/MessageCenter.h"

#include "model/ReadingRules.h"
#include "net/JsonText.h"
#include "storage/AppPaths.h"
#include "support/FileSizeLimit.h"
#include "support/TempHome.h"

#include <gtest/gtest.h>

#include <atomic>
#include <limits>
#include <thread>

namespace velm
{
namespace
{
constexpr juce::int64 hour = 3600;
constexpr juce::int64 day = 24 * hour;

/** Noon of a summer day, local time: far from any daylight-saving change. */
juce::Time localTime (int dayOfMonth, int hours, int minutes = 0)
{
    // JUCE counts months from 0, so 5 is June: localTime (10, 12) is 10 June 2026, 12:00. The
    // final true asks for local time, on which the hour limits and the stored day depend.
    return juce::Time (2026, 5, dayOfMonth, hours, minutes, 0, 0, true);
}

// Gives whole seconds since the epoch, the unit of "at" in a notification and of "t" in an event.
juce::int64 secondsOf (juce::Time time)
{
    return time.toMilliseconds() / 1000;
}

// The body is a list of JSON members without the outer braces. It needs at least one member,
// because a comma is already placed before it.
Marketing document (const juce::String& body)
{
    return parseMarketing (parseJsonText (R"({"v": 1, "variant": "b", )" + body + "}"));
}

// Ids are pasted in without escaping, so keep them free of quotes and backslashes. { "m1" } gives
// [{"id": "m1", "title": "Message m1"}].
juce::String inboxOf (std::initializer_list<const char*> ids)
{
    juce::StringArray elements;

    for (auto* id : ids)
        elements.add (juce::String (R"({"id": ")") + id + R"(", "title": "Message )" + id + "\"}");

    return "[" + elements.joinIntoString (", ") + "]";
}

// Members are initialised in the order they are declared, and that order matters: the temporary
// home comes first, then the path inside it, then the clock, then the center that uses both.
class MessageCenterTest : public ::testing::Test
{
protected:
    // Parses the file afresh on each call, so a check sees what was really written and not what
    // the center holds in memory.
    juce::var stateOnDisk() const { return parseJsonText (stateFile.loadFileAsString()); }

    // The data folder does not exist at the start of a test, so it is created first. A failed
    // ASSERT_TRUE here only leaves this helper; the calling test runs on.
    void writeStateFile (const juce::String& text)
    {
        ASSERT_TRUE (home.dataFolder().createDirectory());
        ASSERT_TRUE (stateFile.replaceWithText (text));
    }

    /** The "e" and "slot" of every pending event, taking them. */
    juce::StringArray takeKindsAndSlots()
    {
        juce::StringArray taken;

        for (auto& event : center.takePendingEvents())
            taken.add (readString (event, "e") + " " + readString (event, "slot"));

        return taken;
    }

    test::TempHome home;
    juce::File stateFile = AppPaths::marketingFile();
    juce::Time now = localTime (10, 12);
    // The lambda reads the member at the time of each call, so assigning to now moves the clock of
    // a center that already exists.
    MessageCenter center { stateFile, [this] { return now; } };
    const Marketing spring = document (R"("campaign": "spring", "inbox": )" + inboxOf ({ "m1", "m2", "m3" }));
};
} // namespace

TEST (MessageCenterRulesTest, DocumentInForceFollowsTheSessionAndTheLibrary)
{
    Manifest manifest;
    manifest.marketing.campaign = "public";
    Library library;
    library.marketing.campaign = "members";
    Library libraryWithoutCampaign;

    // Addresses are compared to show that the result is the caller's own document and not a copy.
    // Signed out, the manifest's document wins whether or not a library is loaded.
    EXPECT_EQ (&marketingInForce (false, true, library, manifest), &manifest.marketing);
    EXPECT_EQ (&marketingInForce (false, false, library, manifest), &manifest.marketing);
    EXPECT_EQ (&marketingInForce (true, true, library, manifest), &library.marketing);
    // "public" would be wrong here as well as "members": a signed-in user gets an empty document
    // until the library is there.
    EXPECT_EQ (marketingInForce (true, false, library, manifest).campaign, "") << "no library loaded yet";
    EXPECT_EQ (marketingInForce (true, true, libraryWithoutCampaign, manifest).campaign, "")
        << "signed in without a campaign: not the catalogue's document";
}

TEST_F (MessageCenterTest, DismissalIsKeyedByCampaign)
{
    const auto summer = document (R"("campaign": "summer")");

    EXPECT_FALSE (center.isDismissed (spring, "hero"));
    EXPECT_TRUE (center.dismiss (spring, true, "hero"));
    // Dismissing twice succeeds twice and queues two events, yet the file holds the key once.
    EXPECT_TRUE (center.dismiss (spring, true, "hero"));

    EXPECT_TRUE (center.isDismissed (spring, "hero"));
    EXPECT_FALSE (center.isDismissed (spring, "banner"));
    EXPECT_FALSE (center.isDismissed (summer, "hero")) << "a new campaign shows its hero again";

    // The stored key is campaign, colon, slot. That is why neither the banner of the same campaign
    // nor the hero of another one is affected.
    EXPECT_EQ (readStrings (stateOnDisk(), "dismissed"), juce::StringArray ({ "spring:hero" }));
    EXPECT_EQ (takeKindsAndSlots(), juce::StringArray ({ "dismissed hero", "dismissed hero" }));

    MessageCenter afterRestart { stateFile };
    afterRestart.load();
    EXPECT_TRUE (afterRestart.isDismissed (spring, "hero"));
}

TEST_F (MessageCenterTest, DismissWithoutACampaignChangesAndRecordsNothing)
{
    const auto noCampaign = document (R"("hero": {"title": "Hello"})");

    // Without a campaign there is no key to store, so the call reports false, writes no file and
    // queues no event even though the user is signed in.
    EXPECT_FALSE (center.dismiss (noCampaign, true, "hero"));
    EXPECT_FALSE (center.isDismissed (noCampaign, "hero"));
    EXPECT_FALSE (stateFile.exists());
    EXPECT_TRUE (center.takePendingEvents().isEmpty());
}

TEST_F (MessageCenterTest, OpeningTheInboxRecordsOneShownEvent)
{
    EXPECT_EQ (center.unreadCount (spring), 3);

    EXPECT_TRUE (center.markAllRead (spring, true));
    EXPECT_EQ (center.unreadCount (spring), 0);
    EXPECT_EQ (takeKindsAndSlots(), juce::StringArray ({ "shown inbox" }));

    EXPECT_FALSE (center.markAllRead (spring, true)) << "nothing unread";
    EXPECT_TRUE (center.takePendingEvents().isEmpty());

    // A new message arrives in the same run: it is marked read, but "shown" counts once.
    const auto more = document (R"("campaign": "spring", "inbox": )" + inboxOf ({ "m4", "m1" }));
    // m1 was read before and m4 is new, so one of the two counts as unread.
    EXPECT_EQ (center.unreadCount (more), 1);
    EXPECT_TRUE (center.markAllRead (more, true));
    EXPECT_TRUE (center.takePendingEvents().isEmpty());

    // m4 goes to the end and m1 is not added again. The order matters because the list is cut from
    // its front when it grows too long.
    EXPECT_EQ (readStrings (stateOnDisk(), "read"), juce::StringArray ({ "m1", "m2", "m3", "m4" }));
}

TEST_F (MessageCenterTest, ReadKeepsTheNewest200Ids)
{
    juce::StringArray old;

    // Fills the list exactly to its limit, so that each new id must push out an old one.
    for (int i = 0; i < 200; ++i)
        old.add ("\"old-" + juce::String (i) + "\"");

    writeStateFile (R"({"read": [)" + old.joinIntoString (",") + "]}");
    center.load();

    const auto inbox = document (R"("campaign": "spring", "inbox": )"
                                 + inboxOf ({ "n0", "n1", "old-7", "n2", "n3", "n4" }));
    // Six messages less old-7, which is already read, leaves five.
    EXPECT_EQ (center.unreadCount (inbox), 5);
    ASSERT_TRUE (center.markAllRead (inbox, true));

    auto read = readStrings (stateOnDisk(), "read");
    ASSERT_EQ (read.size(), 200);
    // 200 old ids and 5 new ones make 205, so the five oldest, old-0 to old-4, are dropped. Index
    // 0 is then old-5, index 194 is old-199, and the new ids fill 195 to 199 in inbox order.
    EXPECT_EQ (read[0], "old-5");
    EXPECT_EQ (read[194], "old-199");
    EXPECT_EQ (read.joinIntoString (",").fromLastOccurrenceOf ("old-199,", false, false), "n0,n1,n2,n3,n4");
    EXPECT_EQ (center.unreadCount (inbox), 0);
    // A dropped id counts as unread again: old-4 is the last one to fall off the front. Only the
    // id and title are filled in here.
    EXPECT_FALSE (center.isRead ({ "old-4", "t", {}, 0, {} }));
}

TEST_F (MessageCenterTest, UsageOffQueuesNothingAndDropsWhatWaits)
{
    EXPECT_TRUE (center.usageEnabled());
    center.recordEvent (spring, true, "clicked", "banner", "wave");
    center.setUsageEnabled (false);

    EXPECT_FALSE (center.usageEnabled());
    EXPECT_TRUE (center.takePendingEvents().isEmpty()) << "switching off drops the queue";

    // Covers the three ways an event can arise: recorded directly, by a dismissal and by opening
    // the inbox.
    center.recordEvent (spring, true, "clicked", "banner", "wave");
    center.dismiss (spring, true, "hero");
    center.markAllRead (spring, true);
    EXPECT_TRUE (center.takePendingEvents().isEmpty());
    EXPECT_TRUE (center.isDismissed (spring, "hero")) << "the choices themselves still work";

    MessageCenter afterRestart { stateFile };
    afterRestart.load();
    EXPECT_FALSE (afterRestart.usageEnabled());

    // Switching on again brings back nothing from the time it was off; the one event found is the
    // click recorded afterwards.
    center.setUsageEnabled (true);
    center.recordEvent (spring, true, "clicked", "banner", "wave");
    EXPECT_EQ (takeKindsAndSlots(), juce::StringArray ({ "clicked banner" }));
}

TEST_F (MessageCenterTest, SignedOutUsersNeverHaveEventsQueued)
{
    center.recordEvent (spring, false, "shown", "hero", {});
    center.recordEvent (spring, false, "clicked", "card-promo", "wave");
    // The second argument says whether the user is signed in. Dismissing and reading go through
    // with false, but add no event.
    center.dismiss (spring, false, "banner");
    center.markAllRead (spring, false);
    EXPECT_TRUE (center.takePendingEvents().isEmpty());

    // Not counted as shown while signed out: after signing in the slot is reported once.
    center.recordEvent (spring, true, "shown", "hero", {});
    // The repeat is swallowed, while the first call still counts, because the signed-out "shown"
    // above did not use up the slot.
    center.recordEvent (spring, true, "shown", "hero", {});
    EXPECT_EQ (takeKindsAndSlots(), juce::StringArray ({ "shown hero" }));
}

TEST_F (MessageCenterTest, ShownIsReportedOncePerCampaignAndSlot)
{
    const auto summer = document (R"("campaign": "summer")");
    const auto noCampaign = document (R"("inbox": [])");

    // Ten calls leave five events. Round one gives three "shown" and one "clicked"; round two
    // gives just the click, since "shown" is remembered by campaign and slot while clicks repeat.
    // The document without a campaign adds nothing in either round.
    for (int round = 0; round < 2; ++round)
    {
        center.recordEvent (spring, true, "shown", "hero", {});
        center.recordEvent (spring, true, "shown", "cards", {});
        center.recordEvent (summer, true, "shown", "hero", {});
        center.recordEvent (noCampaign, true, "shown", "banner", {});
        center.recordEvent (spring, true, "clicked", "hero", {});
    }

    EXPECT_EQ (takeKindsAndSlots(), juce::StringArray ({ "shown hero", "shown cards", "shown hero", "clicked hero",
                                                         "clicked hero" }));
}

TEST_F (MessageCenterTest, EventsHoldTheirMembersInOrder)
{
    // The 123 milliseconds must vanish: "t" holds whole seconds, 1750000000.
    now = juce::Time (1750000000123);
    center.recordEvent (spring, true, "clicked", "card-promo", "wave");
    // With an empty slug the member is left out of the event altogether, not written as an empty
    // string.
    center.recordEvent (spring, true, "dismissed", "hero", {});

    auto events = center.takePendingEvents();
    // Comparing the text, not the parsed values, pins the order of the members too. The true puts
    // the JSON on one line.
    EXPECT_EQ (juce::JSON::toString (MessageCenter::eventsBody (events), true),
               R"({"events": [{"t": 1750000000, "e": "clicked", "slot": "card-promo", "campaign": "spring", )"
               R"("variant": "b", "slug": "wave"}, {"t": 1750000000, "e": "dismissed", "slot": "hero", )"
               R"("campaign": "spring", "variant": "b"}]})");
    EXPECT_TRUE (center.takePendingEvents().isEmpty());
    EXPECT_EQ (juce::JSON::toString (MessageCenter::eventsBody ({}), true), R"({"events": []})");
}

TEST_F (MessageCenterTest, AtMost200EventsWaitAndTheNewestAreDropped)
{
    // Makes 205 events, of which p0 to p199 stay. A full queue refuses what comes next and does
    // not push out what already waits.
    for (int i = 0; i < MessageCenter::maxPendingEvents + 5; ++i)
        center.recordEvent (spring, true, "clicked", "chip", "p" + juce::String (i));

    auto events = center.takePendingEvents();
    ASSERT_EQ (events.size(), 200);
    EXPECT_EQ (readString (events.getFirst(), "slug"), "p0");
    EXPECT_EQ (readString (events.getLast(), "slug"), "p199");

    center.recordEvent (spring, true, "clicked", "chip", "after");
    EXPECT_EQ (center.takePendingEvents().size(), 1) << "room again after an upload";
}

// The upload takes the queue on a pool thread while the message thread appends. Meaningful
// above all under the thread sanitizer.
TEST_F (MessageCenterTest, EventsTakenWhileOthersAreRecordedAreNeitherLostNorDoubled)
{
    // Stays below the limit of 200 waiting events, so none is dropped even if the pool thread
    // takes nothing until the end.
    constexpr int count = 150;
    std::atomic<bool> done { false };
    juce::Array<juce::var> uploaded;

    std::thread pool ([&]
    {
        // Until join() returns, the array belongs to this thread alone; the test thread touches it
        // only afterwards, so it needs no lock.
        while (! done)
            uploaded.addArray (center.takePendingEvents());
    });

    for (int i = 0; i < count; ++i)
        center.recordEvent (spring, true, "clicked", "chip", juce::String (i));

    done = true;
    pool.join();
    // The pool thread may see done and stop before it has taken the last events, so the rest is
    // fetched here.
    uploaded.addArray (center.takePendingEvents());

    ASSERT_EQ (uploaded.size(), count);

    // Finding number i at index i proves more than the count: no event is doubled, and successive
    // takes keep the order of recording.
    for (int i = 0; i < count; ++i)
        EXPECT_EQ (readString (uploaded[i], "slug"), juce::String (i));
}

TEST_F (MessageCenterTest, NotificationWindow)
{
    const auto noon = localTime (10, 12);

    // Two limits are tested. A notification is good from its time until exactly two days later:
    // 172800 seconds late is shown, 172801 is not. The local clock must also read 09:00 to 20:59;
    // the 08:59 and 21:00 rows use times that are already due, so the hour alone stops them. The
    // smallest int64 guards the arithmetic, since subtracting it from the current time would
    // overflow.
    const struct
    {
        const char* name;
        juce::Time now;
        juce::int64 at;
        bool shown;
    } cases[] = {
        { "due an hour ago, at noon", noon, secondsOf (noon) - hour, true },
        { "due exactly now", noon, secondsOf (noon), true },
        { "at the end of its window", noon, secondsOf (noon) - 2 * day, true },
        { "just past its window", noon, secondsOf (noon) - 2 * day - 1, false },
        { "three days ago", noon, secondsOf (noon) - 3 * day, false },
        { "in the future", noon, secondsOf (noon) + hour, false },
        { "at 09:00", localTime (10, 9), secondsOf (noon) - 4 * hour, true },
        { "at 08:59", localTime (10, 8, 59), secondsOf (noon) - 4 * hour, false },
        { "at 20:59", localTime (10, 20, 59), secondsOf (noon), true },
        { "at 21:00", localTime (10, 21), secondsOf (noon), false },
        { "at the int64 limit", noon, std::numeric_limits<juce::int64>::min(), false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.name);
        // A fresh home for each row, because a shown notification is remembered by id and by day
        // and would block the rows after it. The path is asked for again once this home is in
        // place.
        test::TempHome freshHome;
        now = c.now;
        MessageCenter fresh { AppPaths::marketingFile(), [this] { return now; } };
        const auto marketing = document (R"("campaign": "spring", "notify": [{"id": "n1", "title": "Sale", )"
                                         R"("text": "Now", "at": )" + juce::String (c.at) + "}]");

        auto shown = fresh.notifyIfDue (marketing, true);
        EXPECT_EQ (shown.has_value(), c.shown);

        if (shown)
        {
            EXPECT_EQ (shown->title, "Sale");
            EXPECT_EQ (shown->text, "Now");
            auto state = parseJsonText (AppPaths::marketingFile().loadFileAsString());
            EXPECT_EQ (readStrings (state, "notified"), juce::StringArray ({ "n1" }));
            // The day is stored in local time, so for these rows it is 2026-06-10.
            EXPECT_EQ (readString (state, "last_notify_day"), c.now.formatted ("%Y-%m-%d"));
        }
    }
}

TEST_F (MessageCenterTest, AFutureNotificationWaitsForItsTime)
{
    const auto marketing = document (R"("campaign": "spring", "notify": [{"id": "n1", "title": "Later", "at": )"
                                     + juce::String (secondsOf (localTime (10, 15))) + "}]");

    now = localTime (10, 14, 59);
    EXPECT_FALSE (center.notifyIfDue (marketing, true).has_value());
    // Looking too early leaves no trace on disk, so the same notification can still be shown a
    // minute later.
    EXPECT_FALSE (stateFile.exists());

    now = localTime (10, 15);
    EXPECT_TRUE (center.notifyIfDue (marketing, true).has_value());
    EXPECT_EQ (takeKindsAndSlots(), juce::StringArray ({ "notified notify" }));
}

TEST_F (MessageCenterTest, TwoDueNotificationsAreShownOnTwoDays)
{
    // "first" is due at 08:00 and "second" at 07:00, both in the past at 10:00. "first" is
    // nevertheless shown first, so the earliest time does not decide.
    const auto due = secondsOf (localTime (10, 8));
    const auto marketing = document (R"("campaign": "spring", "notify": [
        {"id": "first", "title": "One", "at": )" + juce::String (due) + R"(},
        {"id": "second", "title": "Two", "at": )" + juce::String (due - hour) + "}]");

    now = localTime (10, 10);
    auto shown = center.notifyIfDue (marketing, true);
    ASSERT_TRUE (shown.has_value());
    EXPECT_EQ (shown->id, "first");

    now = localTime (10, 18);
    EXPECT_FALSE (center.notifyIfDue (marketing, true).has_value()) << "one a day";

    // The next day survives a restart: what was shown is read back from the file.
    MessageCenter afterRestart { stateFile, [this] { return now; } };
    afterRestart.load();
    // "second" is 26 hours old by now, still inside its two days, and 09:00 is the first minute
    // allowed.
    now = localTime (11, 9);
    shown = afterRestart.notifyIfDue (marketing, true);
    ASSERT_TRUE (shown.has_value());
    EXPECT_EQ (shown->id, "second");

    now = localTime (12, 9);
    EXPECT_FALSE (afterRestart.notifyIfDue (marketing, true).has_value()) << "both were shown";
    EXPECT_EQ (readStrings (stateOnDisk(), "notified"), juce::StringArray ({ "first", "second" }));
}

TEST_F (MessageCenterTest, NotificationsFollowTheUsersChoiceThenTheDocument)
{
    // Only the members are kept here, so that one notification can be placed in a document with
    // the setting and in one without.
    const auto notify = R"("campaign": "spring", "notify": [{"id": "n1", "title": "Sale", "at": )"
                        + juce::String (secondsOf (now) - hour) + "}]";
    const auto quietByDefault = document (R"("settings": {"notify_default": false}, )" + notify);
    const auto loudByDefault = document (notify);

    // While the user has chosen nothing, the document decides, and a document without the setting
    // means on.
    EXPECT_FALSE (center.notificationsEnabled (quietByDefault));
    EXPECT_TRUE (center.notificationsEnabled (loudByDefault));
    EXPECT_FALSE (center.notifyIfDue (quietByDefault, true).has_value());

    center.setNotificationsEnabled (false);
    EXPECT_FALSE (center.notificationsEnabled (loudByDefault));
    EXPECT_FALSE (center.notifyIfDue (loudByDefault, true).has_value());

    center.setNotificationsEnabled (true);
    EXPECT_TRUE (center.notificationsEnabled (quietByDefault));
    // The two refused attempts used up neither the id nor the day, so n1 can still be shown once
    // the user's choice overrules the document.
    EXPECT_TRUE (center.notifyIfDue (quietByDefault, true).has_value());
}

TEST_F (MessageCenterTest, DamagedFileIsRepairedKeepingItsValidEntries)
{
    // Each member is damaged in its own way: a string and an object where lists belong, and a list
    // with foreign entries. The unknown "theme" is there to show that it survives.
    writeStateFile (R"({"dismissed": "spring:hero", "read": ["m1", 5, null, {"id": "m2"}, ["m3"], "m2"],
                        "notified": {"n1": true}, "last_notify_day": "2026-06-09", "usage": false,
                        "theme": {"kept": [1, 2]}})");
    center.load();

    EXPECT_FALSE (center.isDismissed (spring, "hero"));
    EXPECT_TRUE (center.isRead ({ "m1", "t", {}, 0, {} }));
    EXPECT_TRUE (center.isRead ({ "m2", "t", {}, 0, {} }));
    // The number 5 is dropped and not turned into the string "5".
    EXPECT_FALSE (center.isRead ({ "5", "t", {}, 0, {} }));
    EXPECT_FALSE (center.usageEnabled());

    ASSERT_TRUE (center.dismiss (spring, true, "hero"));

    auto state = stateOnDisk();
    ASSERT_TRUE (isJsonObject (state));
    // Surviving members keep their places. "dismissed" had the wrong type and was removed, so it
    // comes back at the end, and "notified" is gone.
    EXPECT_EQ (juce::JSON::toString (state, true),
               R"({"read": ["m1", "m2"], "last_notify_day": "2026-06-09", "usage": false, "theme": {"kept": [1, 2]}, )"
               R"("dismissed": ["spring:hero"]})");
}

TEST_F (MessageCenterTest, UnreadableFileStartsFromAnEmptyState)
{
    // In turn: an array at the top, JSON cut off before its end, an empty file, null and a bare
    // string. None is an object, so nothing is taken over, not even the readable key in the first
    // two.
    for (auto* text : { "[\"spring:hero\"]", "{\"dismissed\": [\"spring:hero\"]", "", "null", "\"dismissed\"" })
    {
        SCOPED_TRACE (text);
        writeStateFile (text);
        center.load();

        EXPECT_FALSE (center.isDismissed (spring, "hero"));
        EXPECT_EQ (center.unreadCount (spring), 3);
        EXPECT_TRUE (center.usageEnabled());
        ASSERT_TRUE (center.dismiss (spring, true, "banner"));
        EXPECT_EQ (stateFile.loadFileAsString(), R"({"dismissed": ["spring:banner"]})");
    }
}

TEST_F (MessageCenterTest, StateIsWrittenAsOneLineAndReplacedWhole)
{
    ASSERT_FALSE (home.dataFolder().exists());
    center.setUsageEnabled (true);
    center.markAllRead (spring, true);
    center.setNotificationsEnabled (false);

    auto text = stateFile.loadFileAsString();
    // Members stand in the order of the calls above. "usage" is written although on is already the
    // default, because the user's choice is stored as such.
    EXPECT_EQ (text, R"({"usage": true, "read": ["m1", "m2", "m3"], "notify": false})");
    EXPECT_TRUE (stateFile.getParentDirectory().findChildFiles (juce::File::findFiles, false, "*.tmp").isEmpty());

    // A write that cannot finish leaves the previous file whole.
    test::ScopedFileSizeLimit full (16);
    // The new state is longer than the limit, so the write fails. The old text must still be
    // there, down to the last character.
    center.setUsageEnabled (false);
    EXPECT_EQ (stateFile.loadFileAsString(), text);
    EXPECT_FALSE (center.save());
}

TEST_F (MessageCenterTest, FolderInPlaceOfTheFileReadsAsEmpty)
{
    ASSERT_TRUE (stateFile.createDirectory());
    center.load();

    EXPECT_EQ (center.unreadCount (spring), 3);
    EXPECT_FALSE (center.dismiss (document ("\"inbox\": []"), true, "hero"));
    // The result tells whether the choice was taken, not whether it reached the disk: a folder
    // blocks the path, yet the slot counts as dismissed.
    EXPECT_TRUE (center.dismiss (spring, true, "hero")) << "the change holds for this run";
    EXPECT_TRUE (center.isDismissed (spring, "hero"));
    EXPECT_TRUE (stateFile.isDirectory());
}
} // namespace velm
