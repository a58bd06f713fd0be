/*
 * Shows a fixed explanation with one button below it. Pressing the button sends the re-read
 * request through the inherited `actions`, and the reply comes back as the section's status text.
 * Height, layout and painting share the same font, line limit and line height, so these have to
 * change together or the button drifts into the text.
 */
#include "ui/admin/InstallerSection.h"

#include "ui/admin/AdminLook.h"
#include "ui/look/Palette.h"
#include "ui/look/TextLayout.h"

namespace velm::ui
{
namespace
{
constexpr int explanationLines = 4;
constexpr int gapAboveButton = 14;

const char* explanation = "After new builds were uploaded, the site reads its installer folder again and "
                          "publishes the sizes and checksums it finds there.";

int explanationHeight (int width)
{
    // Counts the lines that the wrapping yields at this width, since a narrow section needs more
    // of them.
    auto lines = wrapLines (explanation, (float) width, adminLook::bodyFont(), explanationLines).size();
    return lines * (int) adminLook::bodyLineHeight;
}

juce::String checkText (const StaffInstallerCheck& check)
{
    juce::String text ("The site read its installers again: " + juce::String (check.found) + " of "
                       + juce::String (check.checked) + " found.");

    // With 3 found of 4 checked, the text ends "3 of 4 found. Missing: " and the absent name.
    if (! check.missing.isEmpty())
        text << " Missing: " << check.missing.joinIntoString (", ") << ".";

    return text;
}
} // namespace

InstallerSection::InstallerSection (AdminActions& actionsToUse) : AdminSection (actionsToUse, "Installers")
{
    rereadButton.onClick = [this] { reread(); };
    addAndMakeVisible (rereadButton);
}

InstallerSection::~InstallerSection() = default;

void InstallerSection::clear()
{
    setStatus ({});
}

void InstallerSection::reread()
{
    actions.change (staff::rereadInstallers(), *this, [this] (const ApiResult& result)
    {
        if (result.succeeded())
            setStatus (checkText (parseStaffInstallerCheck (result.json)));
        else
            setStatus (staff::failureText (result, "The site could not read its installers. Try again in a moment."),
                       true);
    });
}

int InstallerSection::contentHeight (int innerWidth) const
{
    // The same sum as in layoutContent, plus the button itself.
    return explanationHeight (innerWidth) + gapAboveButton + adminLook::buttonHeight;
}

void InstallerSection::layoutContent (juce::Rectangle<int> content)
{
    auto top = content.getY() + explanationHeight (content.getWidth()) + gapAboveButton;
    rereadButton.setBounds (content.getX(), top, rereadButton.idealWidth() + 8, adminLook::buttonHeight);
}

void InstallerSection::paintContent (juce::Graphics& g, juce::Rectangle<int> content)
{
    drawWrapped (g, explanation, content.toFloat(), adminLook::bodyFont(), inkAlpha (0.75f), explanationLines,
                 adminLook::bodyLineHeight);
}
} // namespace velm::ui
