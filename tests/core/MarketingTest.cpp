/*
 * Checks how marketing JSON becomes a Marketing value, on its own or inside a catalogue or
 * library, and how campaign links get their query. The version decides first: a document with
 * another one leaves the defaults that expectEmpty lists, however well formed the rest is. Within
 * an accepted document each element stands alone, so a broken one falls back to its defaults or is
 * left out of its list without harming its neighbours. One complete document serves both the full
 * reading and the version cases.
 */
#include "net/JsonText.h"
#include "model/Library.h"
#include "model/Manifest.h"
#include "model/Marketing.h"

#include <gtest/gtest.h>

namespace velm
{
namespace
{
// Takes the same way from text to value for whole and broken input, so a document cut off in the
// middle can be tested like any other.
Marketing read (const juce::String& json)
{
    return parseMarketing (parseJsonText (json));
}

// The empty document is not blank throughout: notifications and the dismissible hero are on by
// default, so a document has to turn them off. Expectations rather than assertions list all the
// differences in one run.
void expectEmpty (const Marketing& marketing)
{
    EXPECT_EQ (marketing.campaign, "");
    EXPECT_EQ (marketing.variant, "");
    EXPECT_TRUE (marketing.notifyDefault);
    EXPECT_EQ (marketing.hero.title, "");
    EXPECT_TRUE (marketing.hero.dismissible);
    EXPECT_EQ (marketing.banner.text, "");
    EXPECT_EQ (marketing.recommendedSlug, "");
    EXPECT_TRUE (marketing.notifications.empty());
    EXPECT_TRUE (marketing.cards.empty());
    EXPECT_TRUE (marketing.chips.empty());
    EXPECT_EQ (marketing.art.image, "");
    EXPECT_TRUE (marketing.inbox.empty());
}

// Both switches are set against their defaults, since a parser that skipped them would otherwise
// pass. The version member must keep this exact spelling and spacing, because OnlyVersionOneIsRead
// replaces it as text.
const char* const fullDocument = R"({
    "v": 1, "campaign": "spring", "variant": "b", "settings": {"notify_default": false},
    "hero": {"eyebrow": "New", "title": "Wave 2", "text": "Out now", "image": "https://x/h.png",
             "action": {"kind": "install", "slug": "wave", "url": "", "label": "Install"},
             "dismissible": 0, "fine": "Terms apply"},
    "banner": {"text": "Sale", "tone": "neutral", "action": {"kind": "url", "url": "https://x/sale"},
               "until": "1750000000"},
    "recommended": {"slug": "drum", "reason": "Goes with Wave"},
    "notify": [{"id": "n1", "title": "Sale ends", "text": "Tonight", "at": 1749990000.9,
                "action": {"kind": "open", "slug": "wave"}}],
    "cards": [{"kind": "promo", "kicker": "K", "title": "T", "text": "X", "cta": "Go", "image": "i.png",
               "images": ["a.png", "b.png"], "only_without_hero": true, "action": {"kind": "signin"}}],
    "chips": {"wave": {"text": "-30%", "action": {"kind": "open", "slug": "wave"}}},
    "art": {"image": "art.png", "action": {"kind": "url", "url": "https://x/art"}, "until": 17},
    "inbox": [{"id": "m1", "title": "Welcome", "text": "Hello", "at": 5}],
    "unknown": {"ignored": true}
})";
} // namespace

TEST (MarketingTest, ReadsEveryElementOfTheDocument)
{
    auto m = read (fullDocument);

    EXPECT_EQ (m.campaign, "spring");
    EXPECT_EQ (m.variant, "b");
    EXPECT_FALSE (m.notifyDefault);

    EXPECT_EQ (m.hero.eyebrow, "New");
    EXPECT_EQ (m.hero.title, "Wave 2");
    EXPECT_EQ (m.hero.text, "Out now");
    EXPECT_EQ (m.hero.image, "https://x/h.png");
    EXPECT_EQ (m.hero.action.kind, "install");
    EXPECT_EQ (m.hero.action.slug, "wave");
    EXPECT_EQ (m.hero.action.label, "Install");
    // The document says 0 here and not false, so a number has to work as a switch.
    EXPECT_FALSE (m.hero.dismissible);
    EXPECT_EQ (m.hero.fine, "Terms apply");

    EXPECT_EQ (m.banner.text, "Sale");
    EXPECT_EQ (m.banner.tone, "neutral");
    EXPECT_EQ (m.banner.action.url, "https://x/sale");
    // Given as a string of digits in the document, while the art's until is a plain number; both
    // must arrive as numbers.
    EXPECT_EQ (m.banner.until, 1750000000);

    EXPECT_EQ (m.recommendedSlug, "drum");
    EXPECT_EQ (m.recommendedReason, "Goes with Wave");

    ASSERT_EQ (m.notifications.size(), 1u);
    EXPECT_EQ (m.notifications[0].id, "n1");
    EXPECT_EQ (m.notifications[0].title, "Sale ends");
    EXPECT_EQ (m.notifications[0].text, "Tonight");
    EXPECT_EQ (m.notifications[0].at, 1749990000) << "fractions are truncated";
    EXPECT_EQ (m.notifications[0].action.kind, "open");

    ASSERT_EQ (m.cards.size(), 1u);
    const auto& card = m.cards[0];
    EXPECT_EQ (card.kind, "promo");
    EXPECT_EQ (card.kicker, "K");
    EXPECT_EQ (card.title, "T");
    EXPECT_EQ (card.text, "X");
    EXPECT_EQ (card.cta, "Go");
    EXPECT_EQ (card.image, "i.png");
    EXPECT_EQ (card.images, juce::StringArray ({ "a.png", "b.png" }));
    EXPECT_TRUE (card.onlyWithoutHero);
    EXPECT_EQ (card.action.kind, "signin");

    ASSERT_EQ (m.chips.size(), 1u);
    EXPECT_EQ (m.chips.at ("wave").text, "-30%");
    EXPECT_EQ (m.chips.at ("wave").action.slug, "wave");

    EXPECT_EQ (m.art.image, "art.png");
    EXPECT_EQ (m.art.action.url, "https://x/art");
    EXPECT_EQ (m.art.until, 17);

    ASSERT_EQ (m.inbox.size(), 1u);
    EXPECT_EQ (m.inbox[0].id, "m1");
    EXPECT_EQ (m.inbox[0].at, 5);
}

// A document of another version is ignored whole, however much it holds.
TEST (MarketingTest, OnlyVersionOneIsRead)
{
    // The version is pasted in as raw JSON, so a quoted 1 tests a string and a bare one a number.
    // An empty version removes the whole member.
    const auto withVersion = [] (const juce::String& version)
    {
        return juce::String (fullDocument).replace (R"("v": 1,)", version.isEmpty() ? "" : R"("v": )" + version + ",");
    };

    // A number is cut to its whole part, so 1.9 still counts as version 1. A string has to consist
    // of digits: 1 passes, 1.0 and v1 do not. true is not taken for 1.
    const struct
    {
        const char* version;
        bool readsTheDocument;
    } cases[] = {
        { "1", true },     { "1.9", true },  { "\"1\"", true },   { "2", false },  { "0", false },
        { "", false },     { "true", false }, { "\"1.0\"", false }, { "null", false }, { "[1]", false },
        { "\"v1\"", false }, { "-1", false },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.version);
        auto m = read (withVersion (c.version));

        if (c.readsTheDocument)
            EXPECT_EQ (m.campaign, "spring");
        else
            expectEmpty (m);
    }
}

TEST (MarketingTest, AnythingButAnObjectIsTheEmptyDocument)
{
    // The list holds a valid document and is refused all the same, because the outermost value has
    // to be an object. The last two are an object without its closing brace and no text at all.
    for (auto* document : { "null", "1", "\"v\"", "[{\"v\": 1, \"campaign\": \"spring\"}]", "{\"v\": 1", "" })
    {
        SCOPED_TRACE (document);
        expectEmpty (read (document));
    }
}

TEST (MarketingTest, ElementsThatAreNotObjectsKeepTheirDefaults)
{
    // The version and the campaign are good, so what is lost is lost for its type alone: texts,
    // numbers and lists where an object belongs, and objects or a text where a list belongs.
    auto m = read (R"({"v": 1, "campaign": "c", "settings": [false], "hero": "Big news", "banner": ["Sale"],
                       "recommended": "drum", "art": 5, "chips": [{"text": "x"}], "cards": {"title": "T"},
                       "inbox": {"id": "m", "title": "t"}, "notify": "n"})");

    EXPECT_EQ (m.campaign, "c");
    EXPECT_TRUE (m.notifyDefault);
    EXPECT_EQ (m.hero.title, "");
    EXPECT_TRUE (m.hero.dismissible);
    EXPECT_EQ (m.banner.text, "");
    EXPECT_EQ (m.recommendedSlug, "");
    EXPECT_EQ (m.art.image, "");
    EXPECT_TRUE (m.chips.empty());
    EXPECT_TRUE (m.cards.empty());
    EXPECT_TRUE (m.inbox.empty());
    EXPECT_TRUE (m.notifications.empty());
}

TEST (MarketingTest, ListsDropIncompleteElementsAndKeepDocumentOrder)
{
    // A card needs a title, while inbox and notify entries need both an id and a title; an empty
    // text counts as missing. Of six cards three remain, of six inbox entries two. The ids run
    // backwards on purpose of the check: m3 stays ahead of m1, so nothing is sorted.
    auto m = read (R"({"v": 1,
        "cards": [{"kind": "a", "title": "First"}, {"kind": "b"}, {"kind": "c", "title": ""}, "card",
                  {"kind": "d", "title": 4}, {"kind": "e", "title": "Last"}],
        "inbox": [{"id": "m3", "title": "Three"}, {"title": "No id"}, {"id": "m0"}, {"id": "", "title": "x"},
                  [], {"id": "m1", "title": "One"}],
        "notify": [{"id": "n2", "title": "Two"}, {"id": "n-untitled"}, {"id": "n1", "title": "One"}]})");

    ASSERT_EQ (m.cards.size(), 3u);
    EXPECT_EQ (m.cards[0].kind, "a");
    EXPECT_EQ (m.cards[1].title, "4") << "a number reads as its text";
    EXPECT_EQ (m.cards[2].kind, "e");

    ASSERT_EQ (m.inbox.size(), 2u);
    EXPECT_EQ (m.inbox[0].id, "m3");
    EXPECT_EQ (m.inbox[1].id, "m1");

    ASSERT_EQ (m.notifications.size(), 2u);
    EXPECT_EQ (m.notifications[0].id, "n2");
    EXPECT_EQ (m.notifications[1].id, "n1");
}

TEST (MarketingTest, ChipsAreKeyedBySlugInKeyOrderWithoutEmptyTexts)
{
    // Unlike the lists, chips come out in key order and not in document order. Capitals sort
    // before small letters, which puts Beta ahead of alpha. A chip with an empty or missing text
    // is left out, and so is a value that is not an object.
    auto m = read (R"({"v": 1, "chips": {
        "zeta": {"text": "Z"}, "alpha": {"text": "A", "action": {"kind": "open", "slug": "alpha"}}, "blank": {"text": ""},
        "none": {"action": {"kind": "open"}}, "plain": "text", "Beta": {"text": "B"}}})");

    std::vector<juce::String> keys;

    for (auto& [slug, chip] : m.chips)
        keys.push_back (slug);

    // The extra brackets keep the commas in the braces from being read as further macro arguments.
    EXPECT_EQ (keys, (std::vector<juce::String> { "Beta", "alpha", "zeta" }));
    EXPECT_EQ (m.chips.at ("alpha").action.slug, "alpha");
    EXPECT_EQ (m.chips.at ("zeta").text, "Z");
}

TEST (MarketingTest, CatalogueAndLibraryCarryTheirOwnDocuments)
{
    // Catalogue and library each read their own marketing member, so the two campaigns can differ.
    auto manifest = parseManifest (parseJsonText (R"({"products": [], "marketing": {"v": 1, "campaign": "public"}})"));
    EXPECT_EQ (manifest.marketing.campaign, "public");

    auto library = parseLibrary (parseJsonText (R"({"items": [], "marketing": {"v": 1, "campaign": "members"}})"));
    EXPECT_EQ (library.marketing.campaign, "members");

    // The version rule holds for the nested document too. The variable still held a library with a
    // campaign, so an empty one shows that the result was replaced in full.
    library = parseLibrary (parseJsonText (R"({"marketing": {"v": 2, "campaign": "members"}})"));
    EXPECT_EQ (library.marketing.campaign, "");
    manifest = parseManifest (parseJsonText (R"({"marketing": "spring"})"));
    EXPECT_EQ (manifest.marketing.campaign, "");
}

TEST (MarketingTest, CampaignLinksCarrySourceAndCampaign)
{
    const struct
    {
        const char* url;
        const char* campaign;
        const char* expected;
    } cases[] = {
        { "https://shop.example/sale", "spring", "https://shop.example/sale?src=velm&campaign=spring" },
        { "https://shop.example/sale?ref=a%20b", "spring", "https://shop.example/sale?ref=a%20b&src=velm&campaign=spring" },
        { "https://shop.example/sale?", "spring", "https://shop.example/sale?src=velm&campaign=spring" },
        { "https://shop.example/sale#top", "spring", "https://shop.example/sale?src=velm&campaign=spring#top" },
        { "https://shop.example/?a=1#x?y", "spring", "https://shop.example/?a=1&src=velm&campaign=spring#x?y" },
        { "https://shop.example/", "spring & summer=1", "https://shop.example/?src=velm&campaign=spring%20%26%20summer%3D1" },
        { "https://shop.example/", "\xc3\xa9t\xc3\xa9", "https://shop.example/?src=velm&campaign=%C3%A9t%C3%A9" },
        { "https://shop.example/", "", "https://shop.example/?src=velm&campaign=" },
        { "http://shop.example/sale", "spring", "" },
        { "HTTPS://shop.example/sale", "spring", "" },
        { " https://shop.example/sale", "spring", "" },
        { "javascript:alert(1)", "spring", "" },
        { "", "spring", "" },
    };

    for (auto& c : cases)
    {
        SCOPED_TRACE (c.url);
        // One campaign contains bytes beyond ASCII, which a juce::String made from a plain char
        // pointer does not decode, so the conversion is spelled out.
        EXPECT_EQ (campaignLink (c.url, juce::String::fromUTF8 (c.campaign)), c.expected);
    }
}
} // namespace velm
