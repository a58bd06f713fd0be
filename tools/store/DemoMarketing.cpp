/*
 * Builds the promotional part of the store's answers as a single JSON value. One flag chooses
 * between the public version, which the catalogue carries, and the account version, which the
 * library carries: it switches the banner, poster, hero, campaign name and message ids, while the
 * cards, chips and recommendation are the same in both. Times are seconds measured from a single
 * clock reading, so messages keep the same age however long the store runs. Picture and site links
 * start with the caller's origin.
 */
#include "tools/store/DemoMarketing.h"

#include "tools/store/JsonBuild.h"

namespace velm::store::demo
{
namespace
{
// Describes what a button does. The kinds used below are "open" and "install", which name a
// product by slug, "url", which carries an address, and "signin", which needs neither. A part that
// does not apply is passed as {} and sent as an empty string, so all four keys are present in each
// action.
juce::var action (const char* kind, const juce::String& slug, const juce::String& url, const char* label)
{
    return jsonObject ({ { "kind", kind }, { "slug", slug }, { "url", url }, { "label", label } });
}
} // namespace

// Puts the parts together in the order they are built below and returns them under fixed keys. The
// product slugs in the actions are written out here and not checked against the catalogue, so
// renaming a product there means changing them here too.
juce::var marketing (const std::string& origin, bool forAccount)
{
    const juce::String site (origin);
    auto art = site + "/wp-content/uploads/velm/";
    // Read once and reduced to whole seconds, so that the differences between the messages' times
    // are exact.
    auto now = juce::Time::currentTimeMillis() / 1000;

    // Both versions have the same keys, so a reader needs no case for either. The public sale ends
    // 7 * 86400 = 604800 seconds after the request, which moves the end along with each answer;
    // the account version sends 0 instead of a time. The version number in the text is fixed and
    // does not follow publishVersion().
    auto banner = forAccount
                      ? jsonObject ({ { "text", "Velm Verb 1.4.2 is out: lower CPU use at high sample rates." },
                                  { "tone", "neutral" },
                                  { "action", action ("open", "velm-verb", {}, "See what changed") },
                                  { "until", 0 } })
                      : jsonObject ({ { "text", "Winter sale: 30 % off Velm Comp until Sunday." },
                                  { "tone", "accent" },
                                  { "action", action ("open", "velm-comp", {}, "Open") },
                                  { "until", now + 7 * 86400 } });

    // Signed out the hero has the side column to itself; signed in the sale poster stands
    // beside the short lists, and the hero gives way to it.
    auto poster = forAccount ? jsonObject ({ { "image", art + "velm-grain-poster.jpg" },
                                         { "action", action ("open", "velm-grain", {}, "Velm Grain") },
                                         { "until", 0 } })
                             : jsonObject ({});

    // The signed-in hero can offer a direct install of Velm Tape, which the catalogue marks as
    // requiring an account. The public one therefore leads to signing in, and its action has
    // neither slug nor address.
    auto hero = forAccount
                    ? jsonObject ({ { "eyebrow", "New for you" },
                                { "title", "Velm Tape is free with your account" },
                                { "text", "Warm saturation for every bus. Install it in one click." },
                                { "image", art + "velm-tape.png" },
                                { "action", action ("install", "velm-tape", {}, "Install Velm Tape") },
                                { "dismissible", true },
                                { "fine", "Free while you keep your account." } })
                    : jsonObject ({ { "eyebrow", "Orvonic" },
                                { "title", "Plug-ins that sound like records" },
                                { "text", "Sign in to see your library, or try Velm Drift for free." },
                                { "image", art + "velm-drift.png" },
                                { "action", action ("signin", {}, {}, "Sign in") },
                                { "dismissible", true },
                                { "fine", "" } });

    // One card of each layout: text alone, a picture beside its text, and a bundle collage.
    auto cards = jsonList ({
        jsonObject ({ { "kind", "text" },
                  { "kicker", "Changelog" },
                  { "title", "What is new in Orvo Velm 0.2.5" },
                  { "text", "Faster installs and a calmer inbox." },
                  { "action", action ("url", {}, site + "/changelog/", "Read") } }),
        jsonObject ({ { "kind", "photo" },
                  { "kicker", "Pre-order" },
                  { "title", "Velm Mod arrives soon" },
                  { "text", "Granular delay with a modulation matrix." },
                  { "cta", "Pre-order" },
                  { "image", art + "velm-mod-banner.jpg" },
                  { "action", action ("open", "velm-mod", {}, "Open") } }),
        jsonObject ({ { "kind", "bundle" },
                  { "kicker", "Bundle" },
                  { "title", "The mix bundle" },
                  { "text", "Verb, Comp and Tape together, for less." },
                  { "cta", "See the bundle" },
                  { "images", jsonList ({ art + "velm-verb.png", art + "velm-comp.png", art + "velm-tape.png" }) },
                  { "action", action ("url", {}, site + "/shop/mix-bundle/", "See the bundle") } }),
        jsonObject ({ { "kind", "text" },
                  { "kicker", "Subscription" },
                  { "title", "Every plug-in with Vantry" },
                  { "text", "One subscription, every Orvonic plug-in." },
                  { "only_without_hero", true },
                  { "action", action ("url", {}, site + "/vantry/", "Learn more") } }),
    });

    // A chip shows beside a row without a button: signed in, the pre-ordered Velm Mod.
    auto chips = jsonObject ({ { "velm-comp", jsonObject ({ { "text", "Save 20 %" }, { "action", action ("open", "velm-comp", {}, "Open") } }) },
                           { "velm-mod", jsonObject ({ { "text", "Launch price" }, { "action", action ("open", "velm-mod", {}, "Open") } }) },
                           { "velm-drift", jsonObject ({ { "text", "Free" }, { "action", action ("install", "velm-drift", {}, "Install") } }) } });

    // Newest first: one hour, two hours and one day old. The ids differ between the two versions
    // ("welcome" and "acct-welcome"), so a client that remembers messages by id treats them as
    // separate ones. A new message needs an id that neither version uses yet. The welcome message
    // has no "action" key at all, so a reader must allow for its absence.
    auto inbox = jsonList ({
        jsonObject ({ { "id", forAccount ? "acct-welcome" : "welcome" },
                  { "title", "Welcome to Orvo Velm" },
                  { "text", "Your plug-ins, installs and updates in one place." },
                  { "at", now - 3600 } }),
        jsonObject ({ { "id", forAccount ? "acct-tape" : "drift" },
                  { "title", forAccount ? "Velm Tape is yours" : "Velm Drift is free" },
                  { "text", forAccount ? "It is in your library now." : "Install it without an account." },
                  { "at", now - 7200 },
                  { "action", action ("open", forAccount ? "velm-tape" : "velm-drift", {}, "Open") } }),
        jsonObject ({ { "id", forAccount ? "acct-changelog" : "changelog" },
                  { "title", "What is new in 0.2.5" },
                  { "text", "Faster installs and a calmer inbox." },
                  { "at", now - 86400 },
                  { "action", action ("url", {}, site + "/changelog/", "Read") } }),
    });

    // Ten minutes old, and thus newer than the whole inbox. The text is the same in both versions
    // and only the id changes.
    auto notify = jsonList ({ jsonObject ({ { "id", forAccount ? "acct-notify-mod" : "notify-mod" },
                                    { "title", "Velm Mod is coming" },
                                    { "text", "Pre-order now and save." },
                                    { "at", now - 600 },
                                    { "action", action ("open", "velm-mod", {}, "Open") } }) });

    // Chips form an object keyed by slug, which allows one chip for each product, while cards,
    // notifications and inbox are lists whose order is kept. "art" is sent even when signed out,
    // as an empty object, so a reader has to look inside it for a picture rather than test for the
    // key.
    return jsonObject ({ { "v", 1 },
                     { "campaign", forAccount ? "demo-account" : "demo" },
                     { "variant", "a" },
                     { "settings", jsonObject ({ { "notify_default", true } }) },
                     { "hero", hero },
                     { "banner", banner },
                     { "recommended", jsonObject ({ { "slug", "velm-comp" }, { "reason", "Goes well with Velm Verb" } }) },
                     { "notify", notify },
                     { "cards", cards },
                     { "chips", chips },
                     { "art", poster },
                     { "inbox", inbox } });
}
} // namespace velm::store::demo
