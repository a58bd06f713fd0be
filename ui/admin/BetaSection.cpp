/*
 * Lists the beta builds, each with a button to open or close it, a chip to remove each tester and
 * a row to add one. load() replaces the whole list from the site, while makeChange() swaps in the
 * one beta that the reply describes. When they succeed, both call rebuild(), which makes new
 * controls, one entry per beta at the same index. contentHeight(), layoutContent() and
 * paintContent() walk the list with the same row heights, so a height changed in one must change
 * in all three.
 */
#include "ui/admin/BetaSection.h"

#include "ui/admin/AdminLook.h"
#include "ui/look/Palette.h"

#include <map>

namespace velm::ui
{
namespace
{
constexpr int headerHeight = 38;
constexpr int testerHeight = 32;
constexpr int noTestersHeight = 28;
constexpr int gapAboveAdd = 8;
constexpr int dividerGap = 14;
constexpr int toggleHeight = 32;

// A build with three testers takes 38 + 96 + 8 = 142 plus the field; one without testers keeps a
// line of 28 for the note that paintContent() draws.
int betaHeight (const StaffBeta& beta)
{
    auto testers = beta.testers.isEmpty() ? noTestersHeight : beta.testers.size() * testerHeight;
    return headerHeight + testers + gapAboveAdd + adminLook::fieldHeight;
}

juce::Font pillFont()
{
    return monoFont (9.5f, 0.12f);
}

int chipWidth (const juce::String& text)
{
    return (int) textWidth (uiFont (11.5f, FontWeight::SemiBold, 0.0f), text) + 32;
}
} // namespace

BetaSection::BetaSection (AdminActions& actionsToUse) : AdminSection (actionsToUse, "Beta builds")
{
    clear();
}

BetaSection::~BetaSection() = default;

void BetaSection::clear()
{
    betas.clear();
    controls.clear();
    loaded = false;
    setStatus ({});
}

void BetaSection::load()
{
    setStatus ("Reading the beta builds.");

    actions.read (staff::betaBuilds(), *this, [this] (const ApiResult& result)
    {
        // A failed read leaves the previous list and its controls in place and only changes the
        // status.
        if (! result.succeeded())
            return setStatus (staff::failureText (result, "The beta builds could not be read."), true);

        betas = parseStaffBetas (result.json);
        loaded = true;
        rebuild();
        setStatus (betas.empty() ? "The site lists no beta builds." : juce::String());
    });
}

void BetaSection::rebuild (const juce::String& clearedField)
{
    std::map<juce::String, juce::String> typed;

    for (size_t i = 0; i < controls.size() && i < betas.size(); ++i)
        if (controls[i].field != nullptr)
            typed[betas[i].slug] = controls[i].field->getText();

    // Destroying a component also removes it from its parent, so no old button stays on screen.
    controls.clear();

    for (auto& beta : betas)
    {
        Controls made;
        made.toggle = std::make_unique<VelmButton> (beta.open ? "Close beta" : "Open beta", VelmButton::Style::Secondary);
        // The handler holds a copy of the beta, since the list may be replaced while the button
        // exists. The copy keeps the open state it was built with, so the next click asks for the
        // opposite only after a rebuild.
        made.toggle->onClick = [this, beta]
        { makeChange (staff::setBetaOpen (beta, ! beta.open), beta.slug, false); };
        addAndMakeVisible (*made.toggle);

        // One chip per tester, in the list's order, because paintContent() finds a tester's chip
        // by index.
        for (auto& tester : beta.testers)
        {
            auto chip = std::make_unique<RowChip>();
            chip->setText ("Remove");
            chip->onClick = [this, beta, tester] { makeChange (staff::removeTester (beta, tester), beta.slug, false); };
            addAndMakeVisible (*chip);
            made.removes.push_back (std::move (chip));
        }

        made.field = std::make_unique<AdminTextField> ("Tester's e-mail address");

        // After an add, the beta that got the tester starts with an empty field, while text typed
        // in the others is put back.
        if (beta.slug != clearedField && typed.count (beta.slug) != 0)
            made.field->setText (typed[beta.slug]);

        made.add = std::make_unique<VelmButton> ("Add tester", VelmButton::Style::Secondary);
        // A plain pointer is enough: the field and both handlers live in the same Controls entry,
        // and moving that entry moves the owning pointer, not the field.
        auto* field = made.field.get();
        made.add->onClick = [this, beta, field] { addTester (beta, *field); };
        made.field->onReturn = [this, beta, field] { addTester (beta, *field); };
        addAndMakeVisible (*made.field);
        addAndMakeVisible (*made.add);
        controls.push_back (std::move (made));
    }

    contentChanged();
}

void BetaSection::addTester (const StaffBeta& beta, const AdminTextField& field)
{
    auto email = field.getText().trim();

    if (! staff::looksLikeEmail (email))
        return setStatus ("Type the tester's whole e-mail address, such as name@example.com.", true);

    // The field is emptied once the change succeeds. After a failure no rebuild runs, so the
    // address is still there to send again.
    makeChange (staff::addTester (beta, email), beta.slug, true);
}

void BetaSection::makeChange (const StaffAction& action, const juce::String& slug, bool clearsField)
{
    // Captured by value, because the callers pass the action as a temporary and the slug from a
    // click handler that rebuild() destroys.
    actions.change (action, *this, [this, action, slug, clearsField] (const ApiResult& result)
    {
        if (! result.succeeded())
            return setStatus (staff::failureText (result, "The change did not go through. Try again in a moment."), true);

        auto changed = parseStaffBeta (result.json);

        // Only a reply that names the same beta is taken over; any other leaves the list as it
        // was. The new data keeps the old place in the list.
        for (auto& beta : betas)
            if (beta.slug == slug && changed.slug == slug)
                beta = changed;

        rebuild (clearsField ? slug : juce::String());
        setStatus (action.doneText);
    });
}

// The width is ignored, as no row wraps. A divider of 14 + 1 + 14 = 29 stands between two betas
// and none before the first: two betas without testers take 2 * 74 + 29 = 177 plus their two
// fields.
int BetaSection::contentHeight (int) const
{
    auto height = 0;

    for (size_t i = 0; i < betas.size(); ++i)
        height += (i > 0 ? 2 * dividerGap + 1 : 0) + betaHeight (betas[i]);

    return height;
}

void BetaSection::layoutContent (juce::Rectangle<int> content)
{
    auto y = content.getY();

    for (size_t i = 0; i < betas.size() && i < controls.size(); ++i)
    {
        auto& beta = betas[i];
        auto& made = controls[i];
        y += i > 0 ? 2 * dividerGap + 1 : 0;

        auto toggleWidth = made.toggle->idealWidth() + 8;
        made.toggle->setBounds (content.getRight() - toggleWidth, y + (headerHeight - toggleHeight) / 2, toggleWidth,
                                toggleHeight);
        y += headerHeight;

        for (auto& chip : made.removes)
        {
            auto width = chipWidth (chip->getText());
            chip->setBounds (content.getRight() - width, y + (testerHeight - adminLook::chipHeight) / 2, width,
                             adminLook::chipHeight);
            y += testerHeight;
        }

        // No chip moves y in this case, so the note's line is added here to keep step with
        // betaHeight().
        if (beta.testers.isEmpty())
            y += noTestersHeight;

        y += gapAboveAdd;
        auto addWidth = made.add->idealWidth() + 12;
        made.add->setBounds (content.getRight() - addWidth, y, addWidth, adminLook::fieldHeight);
        made.field->setBounds (content.getX(), y, juce::jmax (content.getWidth() - addWidth - 10, 0),
                               adminLook::fieldHeight);
        y += adminLook::fieldHeight;
    }
}

void BetaSection::paintContent (juce::Graphics& g, juce::Rectangle<int> content)
{
    auto left = (float) content.getX();
    auto width = (float) content.getWidth();
    auto y = (float) content.getY();

    for (size_t i = 0; i < betas.size() && i < controls.size(); ++i)
    {
        auto& beta = betas[i];

        if (i > 0)
        {
            // The cast selects the overload that counts from 0 to 255; 0x12 is 18, about 7%
            // opacity.
            g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x12));
            g.fillRect (left, y + (float) dividerGap, width, 1.0f);
            y += (float) (2 * dividerGap + 1);
        }

        // Read from the button, so layoutContent() must have run first; the header stops 12 before
        // it.
        auto textRight = (float) controls[i].toggle->getX() - 12.0f;
        juce::Rectangle<float> header (left, y, juce::jmax (textRight - left, 0.0f), (float) headerHeight);

        // Name, version and a pill saying whether testers can download it.
        auto pillText = beta.open ? juce::String ("OPEN") : juce::String ("CLOSED");
        auto pillWidth = textWidth (pillFont(), pillText) + 18.0f;
        // With a header 300 wide, a pill of 60, a name box of 120 and a version box of 40, the
        // version starts at 128 and the pill spans 178 to 238.
        auto nameWidth = juce::jmin (textWidth (adminLook::nameFont(), beta.name) + 2.0f,
                                     juce::jmax (header.getWidth() - pillWidth - 10.0f, 0.0f));
        g.setColour (Palette::inkStrong);
        g.setFont (adminLook::nameFont());
        g.drawText (beta.name, header.withWidth (nameWidth), juce::Justification::centredLeft, true);

        auto rest = header.withTrimmedLeft (nameWidth + 8.0f);
        auto versionWidth = juce::jmin (textWidth (adminLook::metaFont(), beta.version) + 2.0f,
                                        juce::jmax (rest.getWidth() - pillWidth - 10.0f, 0.0f));
        g.setColour (inkAlpha (0.6f));
        g.setFont (adminLook::metaFont());
        g.drawText (beta.version, rest.withWidth (versionWidth), juce::Justification::centredLeft, true);

        juce::Rectangle<float> pill (rest.getX() + versionWidth + 10.0f, y + (float) headerHeight / 2.0f - 9.0f,
                                     pillWidth, 18.0f);

        // A pill that would pass the header's right edge is left out, so it does not run into the
        // button.
        if (pill.getRight() <= header.getRight())
        {
            g.setColour (beta.open ? Palette::accent.withAlpha ((juce::uint8) 0x59)
                                   : Palette::inkStrong.withAlpha ((juce::uint8) 0x14));
            g.fillRoundedRectangle (pill, 9.0f);
            g.setColour (beta.open ? Palette::siennaDeep : inkAlpha (0.6f));
            g.setFont (pillFont());
            g.drawText (pillText, pill, juce::Justification::centred, false);
        }

        y += (float) headerHeight;

        if (beta.testers.isEmpty())
        {
            g.setColour (inkAlpha (0.55f));
            g.setFont (adminLook::bodyFont());
            g.drawText ("No testers yet.", juce::Rectangle<float> (left, y, width, (float) noTestersHeight),
                        juce::Justification::centredLeft, true);
            y += (float) noTestersHeight;
        }

        for (int t = 0; t < beta.testers.size(); ++t)
        {
            auto chipLeft = (size_t) t < controls[i].removes.size() ? (float) controls[i].removes[(size_t) t]->getX()
                                                                     : left + width;
            g.setColour (Palette::ink);
            g.setFont (adminLook::rowFont());
            g.drawText (beta.testers[t],
                        juce::Rectangle<float> (left, y, juce::jmax (chipLeft - left - 12.0f, 0.0f), (float) testerHeight),
                        juce::Justification::centredLeft, true);

            if (t + 1 < beta.testers.size())
            {
                g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x0a));
                g.fillRect (left, y + (float) testerHeight - 0.5f, width, 1.0f);
            }

            y += (float) testerHeight;
        }

        // The row for adding a tester consists of components, so only its height is counted here.
        y += (float) (gapAboveAdd + adminLook::fieldHeight);
    }
}
} // namespace velm::ui
