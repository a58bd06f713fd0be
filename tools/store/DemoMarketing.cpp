#include "tools/store/DemoMarketing.h"

namespace velm::store::demo
{
namespace
{
juce::var object (std::initializer_list<std::pair<const char*, juce::var>> members)
{
    auto* result = new juce::DynamicObject();

    for (auto& [name, value] : members)
        result->setProperty (name, value);

    return juce::var (result);
}

juce::var action (const char* kind, const juce::String& slug, const juce::String& url, const char* label)
{
    return object ({ { "kind", kind }, { "slug", slug }, { "url", url }, { "label", label } });
}

juce::var list (std::initializer_list<juce::var> items)
{
    juce::Array<juce::var> result;

    for (auto& item : items)
        result.add (item);

    return result;
}
} // namespace

juce::var marketing (const std::string& origin, bool forAccount)
{
    const juce::String site (origin);
    auto art = site + "/wp-content/uploads/velm/";
    auto now = juce::Time::currentTimeMillis() / 1000;

    auto hero = forAccount
                    ? object ({ { "eyebrow", "New for you" },
                                { "title", "Velm Tape is free with your account" },
                                { "text", "Warm saturation for every bus. Install it in one click." },
                                { "image", art + "velm-tape.png" },
                                { "action", action ("install", "velm-tape", {}, "Install Velm Tape") },
                                { "dismissible", true },
                                { "fine", "Free while you keep your account." } })
                    : object ({ { "eyebrow", "Orvonic" },
                                { "title", "Plug-ins that sound like records" },
                                { "text", "Sign in to see your library, or try Velm Drift for free." },
                                { "image", art + "velm-drift.png" },
                                { "action", action ("signin", {}, {}, "Sign in") },
                                { "dismissible", true },
                                { "fine", "" } });

    auto cards = list ({
        object ({ { "kind", "bundle" },
                  { "kicker", "Bundle" },
                  { "title", "The mix bundle" },
                  { "text", "Verb, Comp and Tape together, for less." },
                  { "cta", "See the bundle" },
                  { "images", list ({ art + "velm-verb.png", art + "velm-comp.jpg", art + "velm-tape.png" }) },
                  { "action", action ("url", {}, site + "/shop/mix-bundle/", "See the bundle") } }),
        object ({ { "kind", "photo" },
                  { "kicker", "Pre-order" },
                  { "title", "Velm Mod arrives soon" },
                  { "text", "Granular delay with a modulation matrix." },
                  { "cta", "Pre-order" },
                  { "image", art + "velm-mod-wide.jpg" },
                  { "action", action ("open", "velm-mod", {}, "Open") } }),
        object ({ { "kind", "text" },
                  { "kicker", "Subscription" },
                  { "title", "Every plug-in with Vantry" },
                  { "text", "One subscription, every Orvonic plug-in." },
                  { "only_without_hero", true },
                  { "action", action ("url", {}, site + "/vantry/", "Learn more") } }),
    });

    auto chips = object ({ { "velm-comp", object ({ { "text", "Save 20 %" }, { "action", action ("open", "velm-comp", {}, "Open") } }) },
                           { "velm-drift", object ({ { "text", "Free" }, { "action", action ("install", "velm-drift", {}, "Install") } }) } });

    auto inbox = list ({
        object ({ { "id", forAccount ? "acct-welcome" : "welcome" },
                  { "title", "Welcome to Orvo Velm" },
                  { "text", "Your plug-ins, installs and updates in one place." },
                  { "at", now - 3600 } }),
        object ({ { "id", forAccount ? "acct-tape" : "drift" },
                  { "title", forAccount ? "Velm Tape is yours" : "Velm Drift is free" },
                  { "text", forAccount ? "It is in your library now." : "Install it without an account." },
                  { "at", now - 7200 },
                  { "action", action ("open", forAccount ? "velm-tape" : "velm-drift", {}, "Open") } }),
        object ({ { "id", forAccount ? "acct-changelog" : "changelog" },
                  { "title", "What is new in 0.2.5" },
                  { "text", "Faster installs and a calmer inbox." },
                  { "at", now - 86400 },
                  { "action", action ("url", {}, site + "/changelog/", "Read") } }),
    });

    auto notify = list ({ object ({ { "id", forAccount ? "acct-notify-mod" : "notify-mod" },
                                    { "title", "Velm Mod is coming" },
                                    { "text", "Pre-order now and save." },
                                    { "at", now - 600 },
                                    { "action", action ("open", "velm-mod", {}, "Open") } }) });

    return object ({ { "v", 1 },
                     { "campaign", forAccount ? "demo-account" : "demo" },
                     { "variant", "a" },
                     { "settings", object ({ { "notify_default", true } }) },
                     { "hero", hero },
                     { "banner", object ({ { "text", "Winter sale: 30 % off Velm Comp until Sunday." },
                                           { "tone", "accent" },
                                           { "action", action ("open", "velm-comp", {}, "Open") },
                                           { "until", now + 7 * 86400 } }) },
                     { "recommended", object ({ { "slug", "velm-comp" }, { "reason", "Goes well with Velm Verb" } }) },
                     { "notify", notify },
                     { "cards", cards },
                     { "chips", chips },
                     { "art", object ({ { "image", art + "velm-grain-wide.png" },
                                        { "action", action ("open", "velm-grain", {}, "Open") },
                                        { "until", 0 } }) },
                     { "inbox", inbox } });
}
} // namespace velm::store::demo
