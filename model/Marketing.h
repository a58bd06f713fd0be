#pragma once

#include <juce_core/juce_core.h>

#include <map>
#include <vector>

namespace velm
{
/** The marketing document that travels inside the catalogue and the library answer: what
    the library page shows around the products, the inbox and the desktop notifications of
    one campaign. A default-constructed record is the empty document: nothing is shown.
*/
struct Marketing
{
    /** What a marketing element does when clicked: "install", "open", "signin" or "url"
        with the product slug or address it refers to, and the text of its button.
    */
    struct Action
    {
        juce::String kind;
        juce::String slug;
        juce::String url;
        juce::String label;
    };

    /** The large panel at the top of the library page. */
    struct Hero
    {
        juce::String eyebrow;
        juce::String title;
        juce::String text;
        juce::String image;
        Action action;
        bool dismissible = true;
        /** The small print. */
        juce::String fine;
    };

    /** A one-line strip; `tone` names its style, such as "neutral". */
    struct Banner
    {
        juce::String text;
        juce::String tone;
        Action action;
        /** Unix seconds after which the banner is not shown; 0 for no end. */
        juce::int64 until = 0;
    };

    /** A promotional card; cards without a title are never kept. */
    struct Card
    {
        juce::String kind;
        juce::String kicker;
        juce::String title;
        juce::String text;
        juce::String cta;
        juce::String image;
        juce::StringArray images;
        /** Shown only while the document has no hero. */
        bool onlyWithoutHero = false;
        Action action;
    };

    /** A small label beside a product row; chips without text are never kept. */
    struct Chip
    {
        juce::String text;
        Action action;
    };

    /** A card made of one picture. */
    struct Art
    {
        juce::String image;
        Action action;
        /** Unix seconds after which the art is not shown; 0 for no end. */
        juce::int64 until = 0;
    };

    /** An inbox message or a desktop notification; always has an id and a title. */
    struct Message
    {
        juce::String id;
        juce::String title;
        juce::String text;
        /** Unix seconds: when it was written, or from when a notification is due. */
        juce::int64 at = 0;
        Action action;
    };

    /** Names the campaign; dismissals and usage events are keyed by it. "" for none. */
    juce::String campaign;
    juce::String variant;
    /** Whether desktop notifications are wanted while the user has not chosen. */
    bool notifyDefault = true;
    Hero hero;
    Banner banner;
    juce::String recommendedSlug;
    juce::String recommendedReason;
    /** In document order. */
    std::vector<Message> notifications;
    /** In document order. */
    std::vector<Card> cards;
    /** By product slug. */
    std::map<juce::String, Chip> chips;
    Art art;
    /** In document order. */
    std::vector<Message> inbox;
};

/** Reads a marketing document; never fails. Anything that is not a JSON object, or whose
    "v" does not read as the integer 1 (readInt64), is the empty document. Cards without a
    title, chips without text and messages without an id or a title are dropped.
*/
Marketing parseMarketing (const juce::var& value);

/** The address a "url" action opens: `url` with the query parameters "src" = "velm" and
    "campaign" = `campaign` added (before any "#" fragment; the rest of the address is kept
    exactly as written). "" when `url` does not start with "https://".
*/
juce::String campaignLink (const juce::String& url, const juce::String& campaign);
} // namespace velm
