/*
 * Shows the inbox messages as a stack of variable-height rows and carries out the action of a
 * clicked one. The constructor copies the messages and measures one rectangle for each; painting,
 * hovering and clicking then share the same index into both lists. openFor() is the way in for a
 * user's click, since it collects the unread ids before marking the messages read.
 */
#include "ui/main/InboxPanel.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/look/Surfaces.h"
#include "ui/look/TextLayout.h"

namespace velm::ui
{
namespace
{
constexpr float textX = 32.0f;
constexpr float textWidthLimit = 310.0f;
constexpr float titleLineHeight = 19.0f;
constexpr float bodyLineHeight = 17.0f;
constexpr int titleLines = 2;
constexpr int bodyLines = 4;

juce::Font titleFont()
{
    return uiFont (14.0f, FontWeight::Bold, 0.0f);
}
juce::Font bodyFont()
{
    return uiFont (12.5f, FontWeight::Regular, 0.0f);
}
juce::Font dateFont()
{
    return monoFont (10.0f, 0.12f);
}
juce::Font linkFont()
{
    return uiFont (11.0f, FontWeight::ExtraBold, 0.12f);
}

float titleHeight (const Marketing::Message& message)
{
    // Two wrapped lines give 38. Font, width and line limit must match those given to
    // drawWrapped() in paint(), or the text would no longer fit its measured row.
    return (float) wrapLines (message.title, textWidthLimit, titleFont(), titleLines).size() * titleLineHeight;
}

float bodyHeight (const Marketing::Message& message)
{
    // Zero tells the callers to drop the gap above the body too.
    if (message.text.isEmpty())
        return 0.0f;

    return (float) wrapLines (message.text, textWidthLimit, bodyFont(), bodyLines).size() * bodyLineHeight;
}
} // namespace

InboxPanel::InboxPanel (AppState& appState, std::set<juce::String> unreadIds)
    : state (&appState), messages (appState.currentMarketing().inbox), unread (std::move (unreadIds))
{
    auto y = 40.0f;

    for (auto& message : messages)
    {
        auto body = bodyHeight (message);
        // Adds up the same steps that paint() walks down: top margin, title, gap and body, gap,
        // date row, bottom margin. A one-line title with two body lines takes 19 + 14 + 38 + 8 +
        // 16 + 14 = 109; without a body it is 71. Change both places together.
        auto d = titleHeight (message) + 14.0f + (body > 0.0f ? body + 4.0f : 0.0f) + 8.0f + 16.0f + 14.0f;
        items.emplace_back (8.0f, y, 344.0f, d);
        y += d;
    }

    setSize (panelWidth, (int) std::ceil (y + 8.0f));
}

InboxPanel::~InboxPanel() = default;

std::unique_ptr<InboxPanel> InboxPanel::openFor (AppState& appState)
{
    const auto& inbox = appState.currentMarketing().inbox;

    if (inbox.empty())
        return nullptr;

    std::set<juce::String> unreadIds;

    for (auto& message : inbox)
        if (! appState.isRead (message))
            unreadIds.insert (message.id);

    // The panel must get its ids before markAllRead(), after which no message would count as
    // unread and the dots would be gone.
    auto panel = std::make_unique<InboxPanel> (appState, std::move (unreadIds));
    appState.markAllRead();
    return panel;
}

bool InboxPanel::hasAction (int index) const
{
    // The range check comes first because messageAt() and the hover state use -1 for no message.
    return juce::isPositiveAndBelow (index, (int) messages.size()) && messages[(size_t) index].action.kind.isNotEmpty();
}

int InboxPanel::messageAt (juce::Point<float> position) const
{
    // Rows touch without a gap, and a rectangle excludes its lower edge, so a point on the border
    // belongs to the lower row.
    for (size_t i = 0; i < items.size(); ++i)
        if (items[i].contains (position))
            return (int) i;

    return -1;
}

void InboxPanel::paint (juce::Graphics& g)
{
    paintEyebrow (g, "Messages", { 18.0f, 14.0f, 324.0f, 18.0f }, Palette::ink.withAlpha ((juce::uint8) 0x73));

    for (size_t i = 0; i < messages.size(); ++i)
    {
        const auto& message = messages[i];
        auto item = items[i];
        auto x = item.getX();
        auto y = item.getY();
        auto w = item.getWidth();
        auto d = item.getHeight();

        if (i > 0)
        {
            g.setColour (Palette::inkStrong.withAlpha ((juce::uint8) 0x12));
            g.fillRect (x + 10.0f, y, w - 20.0f, 1.0f);
        }

        // The hovered index is also kept for messages without an action, which must not look
        // clickable.
        if ((int) i == hovered && hasAction ((int) i))
            paintHoverHalo (g, { x, y + 2.0f, w, d - 4.0f }, 1.0f);

        if (unread.count (message.id) > 0)
        {
            g.setColour (Palette::accent);
            g.fillEllipse (18.0f, y + 20.0f, 7.0f, 7.0f);
        }

        auto title = titleHeight (message);
        drawWrapped (g, message.title, { textX, y + 14.0f, textWidthLimit, title }, titleFont(), Palette::inkStrong,
                     titleLines, titleLineHeight);
        auto rowY = y + 14.0f + title;

        if (auto body = bodyHeight (message); body > 0.0f)
        {
            drawWrapped (g, message.text, { textX, rowY + 4.0f, textWidthLimit, body }, bodyFont(),
                         Palette::ink.withAlpha ((juce::uint8) 0xb2), bodyLines, bodyLineHeight);
            rowY += 4.0f + body;
        }

        rowY += 8.0f;
        // Stays 0 for a message without a date, so the link then starts at the left text edge.
        auto linkOffset = 0.0f;

        if (message.at >= 1)
        {
            // The timestamp is in seconds, while juce::Time counts milliseconds.
            auto date = juce::Time (message.at * 1000).formatted ("%b %d").toUpperCase();
            auto font = dateFont();
            g.setColour (Palette::ink.withAlpha ((juce::uint8) 0x73));
            g.setFont (font);
            g.drawText (date, juce::Rectangle<float> (textX, rowY, textWidthLimit, 16.0f),
                        juce::Justification::centredLeft, true);
            // The limit keeps the width left for the link from going negative.
            linkOffset = juce::jmin (textWidth (font, date) + 14.0f, textWidthLimit);
        }

        if (hasAction ((int) i))
        {
            auto label = message.action.label.isNotEmpty() ? message.action.label : juce::String ("Open");
            g.setColour (Palette::sienna);
            g.setFont (linkFont());
            g.drawText (label.toUpperCase() + " " + juce::String::charToString ((juce::juce_wchar) 0x2192),
                        juce::Rectangle<float> (textX + linkOffset, rowY, textWidthLimit - linkOffset, 16.0f),
                        juce::Justification::centredLeft, true);
        }
    }
}

void InboxPanel::mouseMove (const juce::MouseEvent& event)
{
    auto index = messageAt (event.position);
    setMouseCursor (hasAction (index) ? juce::MouseCursor::PointingHandCursor : juce::MouseCursor::NormalCursor);

    // Repaints only when the pointer enters another row, not on every movement within one.
    if (index != hovered)
    {
        hovered = index;
        repaint();
    }
}

void InboxPanel::mouseExit (const juce::MouseEvent&)
{
    hovered = -1;
    repaint();
}

void InboxPanel::mouseUp (const juce::MouseEvent& event)
{
    auto index = messageAt (event.position);

    // The weak reference is null once the state is gone; a click in a panel that outlived it does
    // nothing.
    if (! hasAction (index) || state == nullptr)
        return;

    // The action belongs to the panel's own copy of the message, so it is carried out before the
    // box around the panel is told to close. Outside a call-out box there is nothing to dismiss.
    state->performMarketing (messages[(size_t) index].action, "inbox");

    if (auto* box = findParentComponentOfClass<juce::CallOutBox>())
        box->dismiss();
}
} // namespace velm::ui
