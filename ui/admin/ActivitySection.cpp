/*
 * Shows the staff activity log as a card of fixed-height rows with a refresh button beside the
 * caption. load() requests the log through the shared actions, and the answer replaces the stored
 * entries. Height and painting both derive from those entries, so they are changed before
 * setStatus, which makes the base class lay out again and report a new height.
 */
#include "ui/admin/ActivitySection.h"

#include "ui/admin/AdminLook.h"
#include "ui/look/Palette.h"

namespace velm::ui
{
namespace
{
// contentHeight multiplies by this and paintContent steps by it, so the text offsets in a row have
// to fit within it.
constexpr int entryHeight = 46;
constexpr int refreshTop = 14;
constexpr int refreshHeight = 28;
} // namespace

ActivitySection::ActivitySection (AdminActions& actionsToUse) : AdminSection (actionsToUse, "Activity log")
{
    refreshButton.onClick = [this] { load(); };
    addAndMakeVisible (refreshButton);
}

ActivitySection::~ActivitySection() = default;

void ActivitySection::clear()
{
    shown.clear();
    setStatus ({});
}

void ActivitySection::load()
{
    refreshButton.setEnabled (false);

    actions.read (staff::activity(), *this, [this] (const ApiResult& result)
    {
        // Comes before the failure check, so that a failed read can be tried again. Entries from
        // an earlier read stay listed below the failure message.
        refreshButton.setEnabled (true);

        if (! result.succeeded())
            return setStatus (staff::failureText (result, "The activity log could not be read."), true);

        shown = parseStaffActivity (result.json);

        // Keeps the front of the list: of 30 entries the last five are dropped.
        if (shown.size() > mostEntries)
            shown.resize (mostEntries);

        setStatus (shown.empty() ? "Nothing has been recorded yet." : juce::String());
    });
}

int ActivitySection::contentHeight (int) const
{
    return (int) shown.size() * entryHeight;
}

// Ignores the content area because the button sits above it. Its span of 14 to 42 shares its
// middle, 28, with the caption's 20 to 36.
void ActivitySection::layoutContent (juce::Rectangle<int>)
{
    // Beside the caption, at the card's right edge.
    auto width = refreshButton.idealWidth();
    refreshButton.setBounds (getWidth() - padding - width, refreshTop, width, refreshHeight);
}

void ActivitySection::paintContent (juce::Graphics& g, juce::Rectangle<int> content)
{
    auto left = (float) content.getX();
    auto width = (float) content.getWidth();
    auto y = (float) content.getY();

    for (size_t i = 0; i < shown.size(); ++i)
    {
        auto& entry = shown[i];

        // Lines go between rows only, so the first has none above it.
        if (i > 0)
        {
            g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x0f));
            g.fillRect (left, y, width, 1.0f);
        }

        // A dot on the newest line, so that what was just done stands out.
        auto textLeft = left + 16.0f;
        g.setColour (i == 0 ? Palette::accent : Palette::sienna.withAlpha ((juce::uint8) 0x40));
        g.fillEllipse (left + 1.0f, y + 15.0f, 7.0f, 7.0f);

        g.setColour (Palette::ink);
        g.setFont (adminLook::rowFont());
        g.drawText (entry.summary, juce::Rectangle<float> (textLeft, y + 8.0f, width - 16.0f, 20.0f),
                    juce::Justification::centredLeft, true);

        auto meta = adminLook::timeText (entry.time);

        // The gap is added only after a time; an entry without one shows just the actor.
        if (entry.actor.isNotEmpty())
            meta << (meta.isEmpty() ? "" : "  ") << entry.actor;

        g.setColour (inkAlpha (0.55f));
        g.setFont (adminLook::metaFont());
        g.drawText (meta, juce::Rectangle<float> (textLeft, y + 27.0f, width - 16.0f, 14.0f),
                    juce::Justification::centredLeft, true);
        y += (float) entryHeight;
    }
}
} // namespace velm::ui
