/*
 * Reads the marketing document into records and builds campaign links. parseMarketing first checks
 * the document's version, then hands each section to its own helper; buttons all go through
 * actionOf. An absent section is passed on as a void value, so its helper fills in defaults
 * without a special case. List entries lacking the text they need are left out, which spares the
 * display code that check.
 */
#include "model/Marketing.h"

#include "model/ReadingRules.h"

namespace velm
{
namespace
{
Marketing::Action actionOf (const juce::var& element)
{
    return readAction (memberOf (element, "action"));
}

Marketing::Hero parseHero (const juce::var& value)
{
    Marketing::Hero hero;
    hero.eyebrow = readString (value, "eyebrow");
    hero.title = readString (value, "title");
    hero.text = readString (value, "text");
    hero.image = readString (value, "image");
    hero.action = actionOf (value);
    // An absent hero also ends up here with `dismissible` true and its texts empty, so that flag
    // alone does not show that a hero was sent.
    hero.dismissible = readBool (value, "dismissible", true);
    hero.fine = readString (value, "fine");
    return hero;
}

Marketing::Banner parseBanner (const juce::var& value)
{
    // Values are passed by position, so the order of these reads has to follow the order of the
    // fields in Banner.
    return { readString (value, "text"), readString (value, "tone"), actionOf (value), readInt64 (value, "until", 0) };
}

Marketing::Art parseArt (const juce::var& value)
{
    return { readString (value, "image"), actionOf (value), readInt64 (value, "until", 0) };
}

Marketing::Card parseCard (const juce::var& value)
{
    Marketing::Card card;
    card.kind = readString (value, "kind");
    card.kicker = readString (value, "kicker");
    card.title = readString (value, "title");
    card.text = readString (value, "text");
    card.cta = readString (value, "cta");
    card.image = readString (value, "image");
    card.images = readStrings (value, "images");
    card.onlyWithoutHero = readBool (value, "only_without_hero", false);
    card.action = actionOf (value);
    return card;
}

std::vector<Marketing::Message> parseMessages (const juce::var& document, juce::StringRef key)
{
    std::vector<Marketing::Message> messages;

    for (auto& element : readArray (document, key))
    {
        Marketing::Message message { readString (element, "id"), readString (element, "title"),
                                     readString (element, "text"), readInt64 (element, "at", 0), actionOf (element) };

        // The id and the title are both required; a message with an empty text is kept.
        if (message.id.isNotEmpty() && message.title.isNotEmpty())
            messages.push_back (std::move (message));
    }

    return messages;
}

std::map<juce::String, Marketing::Chip> parseChips (const juce::var& chips)
{
    std::map<juce::String, Marketing::Chip> result;

    // Walks the members of the object because the keys are data: each member name becomes the key
    // of its chip in the map. Anything but an object gives an empty map.
    if (auto* object = chips.getDynamicObject())
    {
        for (auto& member : object->getProperties())
        {
            Marketing::Chip chip { readString (member.value, "text"), actionOf (member.value) };

            if (chip.text.isNotEmpty())
                result.insert_or_assign (member.name.toString(), std::move (chip));
        }
    }

    return result;
}
} // namespace

Marketing parseMarketing (const juce::var& value)
{
    // The version goes through readInt64, so 1, "1" and 1.9 are all accepted, while a boolean
    // falls back to 0 and gives the empty document.
    if (! isJsonObject (value) || readInt64 (value, "v", 0) != 1)
        return {};

    Marketing marketing;
    marketing.campaign = readString (value, "campaign");
    marketing.variant = readString (value, "variant");
    marketing.notifyDefault = readBool (memberOf (value, "settings"), "notify_default", true);
    marketing.hero = parseHero (memberOf (value, "hero"));
    marketing.banner = parseBanner (memberOf (value, "banner"));

    const auto& recommended = memberOf (value, "recommended");
    marketing.recommendedSlug = readString (recommended, "slug");
    marketing.recommendedReason = readString (recommended, "reason");

    marketing.notifications = parseMessages (value, "notify");

    for (auto& element : readArray (value, "cards"))
    {
        auto card = parseCard (element);

        if (card.title.isNotEmpty())
            marketing.cards.push_back (std::move (card));
    }

    marketing.chips = parseChips (memberOf (value, "chips"));
    marketing.art = parseArt (memberOf (value, "art"));
    marketing.inbox = parseMessages (value, "inbox");
    return marketing;
}

// Adds the source and campaign parameters to a link. The test for the scheme is case-sensitive,
// and any other address gives "", so callers must be ready for an empty result.
juce::String campaignLink (const juce::String& url, const juce::String& campaign)
{
    if (! url.startsWith ("https://"))
        return {};

    // The query has to come before the fragment, so the fragment is cut off here and put back
    // last. With the campaign "spring", an address ending in "p?a=1#top" ends in
    // "p?a=1&src=velm&campaign=spring#top".
    const auto fragmentStart = url.indexOfChar ('#');
    const auto address = fragmentStart < 0 ? url : url.substring (0, fragmentStart);
    const auto fragment = fragmentStart < 0 ? juce::String() : url.substring (fragmentStart);

    juce::String separator;

    // An address already ending in "?" or "&" needs no separator, which avoids an empty parameter.
    if (! address.containsChar ('?'))
        separator = "?";
    else if (! (address.endsWithChar ('?') || address.endsWithChar ('&')))
        separator = "&";

    // Escaping as a parameter keeps an "&" or "#" in the campaign name from starting a new
    // parameter or a fragment.
    return address + separator + "src=velm&campaign=" + juce::URL::addEscapeChars (campaign, true) + fragment;
}
} // namespace velm
