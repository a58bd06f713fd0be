/*
 * Runs one input through the marketing parser and the message state. The parsed document is
 * checked for filled-in texts and well-formed campaign links, the repaired state for string-only
 * lists that survive being written, and a MessageCenter loaded from the raw bytes is then taken
 * through reading, notifying and dismissing. The calls on that center build on each other, so
 * their order is part of the checks.
 */
#include "FuzzInput.h"

#include "state/MessageCenter.h"
#include "model/ReadingRules.h"

namespace
{
using namespace velm;

const char* const listKeys[] = { "dismissed", "read", "notified" };

void checkDocument (const Marketing& marketing)
{
    for (auto& card : marketing.cards)
        fuzz::require (card.title.isNotEmpty());

    for (auto& [slug, chip] : marketing.chips)
        fuzz::require (slug.isNotEmpty() && chip.text.isNotEmpty());

    for (auto* messages : { &marketing.inbox, &marketing.notifications })
        for (auto& message : *messages)
            fuzz::require (message.id.isNotEmpty() && message.title.isNotEmpty());

    for (auto* action : { &marketing.hero.action, &marketing.banner.action, &marketing.art.action })
    {
        auto link = campaignLink (action->url, marketing.campaign);
        fuzz::require (link.isEmpty() == ! action->url.startsWith ("https://"));
        fuzz::require (link.isEmpty() || link.contains ("src=velm&campaign="));
    }
}

/** The repaired state holds only string lists, and what save() writes reads back the same. */
void checkState (const juce::var& document)
{
    auto state = MessageCenter::repairState (document);
    fuzz::require (isJsonObject (state));

    for (auto* key : listKeys)
    {
        const auto& list = memberOf (state, key);
        // A list may be absent (void), but any other type than an array must not get through the
        // repair.
        fuzz::require (list.isVoid() || list.isArray());

        if (auto* elements = list.getArray())
            for (auto& element : *elements)
                fuzz::require (element.isString());
    }

    auto written = parseJsonText (juce::JSON::toString (state, true, 15));
    fuzz::require (isJsonObject (written));

    // Compared list by list through readStrings, so an absent list and an empty one need not be
    // told apart here.
    for (auto* key : listKeys)
        fuzz::require (readStrings (written, key) == readStrings (state, key));
}

/** The operations on a state loaded from the input keep their promises. */
void checkOperations (const std::uint8_t* data, size_t size, const Marketing& marketing)
{
    // One scratch file serves every run of the process; replacing its whole content keeps the
    // previous input out of this run.
    static juce::TemporaryFile scratch (".json");
    const auto& file = scratch.getFile();
    fuzz::require (file.replaceWithData (data, size));

    // A clock that stands still makes a run repeatable. juce::Time counts months from 0, so 5 is
    // June.
    const auto noon = juce::Time (2026, 5, 10, 12, 0, 0, 0, true);
    MessageCenter center { file, [noon] { return noon; } };
    center.load();

    center.usageEnabled();
    center.isDismissed (marketing, "hero");
    center.markAllRead (marketing, true);

    // Beyond maxReadIds messages some may stay unread, so a count of zero is demanded only up to
    // that number.
    if (marketing.inbox.size() <= (size_t) MessageCenter::maxReadIds)
        fuzz::require (center.unreadCount (marketing) == 0);

    if (auto shown = center.notifyIfDue (marketing, true))
    {
        fuzz::require (shown->at <= noon.toMilliseconds() / 1000);
        // The clock has not moved, so a second notification now would mean that the first one was
        // not counted.
        fuzz::require (! center.notifyIfDue (marketing, true).has_value());
    }

    const auto dismissed = center.dismiss (marketing, true, "banner");
    // A dismissal belongs to a campaign: without a campaign name dismiss() must report false, and
    // the banner must stay undismissed.
    fuzz::require (dismissed == marketing.campaign.isNotEmpty());
    fuzz::require (center.isDismissed (marketing, "banner") == dismissed);
    fuzz::require (center.takePendingEvents().size() <= MessageCenter::maxPendingEvents);

    // A second center starts from the file alone, so it can only agree with the first if the
    // dismissal and the read messages were saved.
    MessageCenter reread { file };
    reread.load();
    fuzz::require (reread.isDismissed (marketing, "banner") == dismissed);
    fuzz::require (reread.unreadCount (marketing) == center.unreadCount (marketing));
}
} // namespace

// One input serves as both the marketing document and the message state, so the fuzzer can
// grow inboxes and read lists that meet.
extern "C" int LLVMFuzzerTestOneInput (const std::uint8_t* data, size_t size)
{
    const auto document = fuzz::jsonFromBytes (data, size);
    const auto marketing = parseMarketing (document);

    checkDocument (marketing);
    checkState (document);
    checkOperations (data, size, marketing);
    return 0;
}
