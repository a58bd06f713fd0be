/*
 * Turns command-line parameters into options and links through one table of names, kinds and
 * delays. Parsing has no effect of its own; the caller runs what it finds. The same parameters can
 * be read more than once, for options and again for links.
 */
#include "app/StartupOptions.h"

#include "site/DeepLink.h"
#include "site/LogText.h"

namespace velm
{
namespace
{
struct Name
{
    const char* text;
    StartupOption::Kind kind;
    int delayMs;
};

// A trailing "=" in the text is what makes a name take a value, so a new entry needs no other
// flag.
constexpr Name names[] = {
    { "--page=", StartupOption::Kind::Page, 0 },
    { "--bench", StartupOption::Kind::Bench, 5000 },
    { "--snapshot=", StartupOption::Kind::Snapshot, 16000 },
    { "--sign-in", StartupOption::Kind::SignIn, 0 },
    { "--reinstall=", StartupOption::Kind::Reinstall, 6000 },
    { "--install=", StartupOption::Kind::Install, 6000 },
    { "--product=", StartupOption::Kind::Product, 1500 },
};
} // namespace

std::optional<StartupOption> StartupOption::match (const juce::String& parameter)
{
    for (auto& name : names)
    {
        const juce::String text (name.text);

        if (text.endsWithChar ('='))
        {
            if (! parameter.startsWith (text))
                continue;

            auto value = parameter.substring (text.length());

            // An empty value ends the search at once; later names are not tried.
            if (value.isEmpty())
                return std::nullopt;

            // For example, "--product=abc" gives Product with the value "abc" and a delay of 1500.
            return StartupOption { name.kind, value, name.delayMs };
        }

        // "--bench" matches, while "--bench=1" does not.
        if (parameter == text)
            return StartupOption { name.kind, {}, name.delayMs };
    }

    return std::nullopt;
}

std::vector<StartupOption> StartupOption::find (const juce::StringArray& parameters)
{
    std::vector<StartupOption> found;

    for (auto& parameter : parameters)
        if (auto option = match (parameter))
            found.push_back (*option);

    return found;
}

juce::StringArray StartupOption::deepLinks (const juce::StringArray& parameters)
{
    juce::StringArray links;

    for (auto& parameter : parameters)
    {
        auto link = DeepLink::unquote (parameter);

        if (DeepLink::isDeepLink (link))
            links.add (link);
    }

    return links;
}

juce::String linkForLog (const juce::String& link)
{
    // The cut comes first, so a very long link costs no more than 120 characters of cleaning.
    return oneLogLine (link.substring (0, 120));
}

bool reinstallProduct (AppState& state, const juce::String& slug)
{
    auto* product = state.manifest.find (slug);

    if (product == nullptr)
        return false;

    state.downloads.enqueue (*product, state.ownership (*product) == "free_public");
    return true;
}
} // namespace velm
