/*
 * Wraps a single-line text editor in a rounded field that this component paints itself. The editor
 * handles typing and focus, while its own background and outlines are made invisible so that
 * paint() supplies them. Return is passed on to onReturn, and each focus change triggers a
 * repaint.
 */
#include "ui/admin/AdminTextField.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"

namespace velm::ui
{
namespace
{
constexpr int longestText = 254;
constexpr float cornerRadius = 10.0f;
} // namespace

AdminTextField::AdminTextField (const juce::String& hintText) : hint (hintText)
{
    editor.setMultiLine (false);
    editor.setReturnKeyStartsNewLine (false);
    // Limits the length only; no set of permitted characters is given.
    editor.setInputRestrictions (longestText);
    editor.setFont (uiFont (13.5f, FontWeight::Regular, 0.0f));
    editor.setJustification (juce::Justification::centredLeft);
    editor.setIndents (0, 0);
    editor.setTextToShowWhenEmpty (hint, inkAlpha (0.45f));
    // An opaque background would cover the rounded field painted beneath the editor.
    editor.setColour (juce::TextEditor::backgroundColourId, Palette::paper.withAlpha ((juce::uint8) 0));
    editor.setColour (juce::TextEditor::outlineColourId, Palette::paper.withAlpha ((juce::uint8) 0));
    editor.setColour (juce::TextEditor::focusedOutlineColourId, Palette::paper.withAlpha ((juce::uint8) 0));
    editor.setColour (juce::TextEditor::shadowColourId, Palette::paper.withAlpha ((juce::uint8) 0));
    editor.setColour (juce::TextEditor::textColourId, Palette::ink);
    editor.setColour (juce::TextEditor::highlightColourId, Palette::accent.withAlpha ((juce::uint8) 0x59));
    editor.setColour (juce::TextEditor::highlightedTextColourId, Palette::inkStrong);
    editor.setColour (juce::CaretComponent::caretColourId, Palette::sienna);
    editor.onReturnKey = [this]
    {
        // Looked up at the key press, so the handler may be set or replaced after construction;
        // without one, Return does nothing.
        if (onReturn)
            onReturn();
    };
    // The border colour depends on the editor's focus, so this component has to be repainted as
    // well.
    editor.onFocusChange = [this] { repaint(); };
    addAndMakeVisible (editor);
}

AdminTextField::~AdminTextField() = default;

void AdminTextField::paint (juce::Graphics& g)
{
    // Half a pixel inwards puts the one-pixel border wholly inside the bounds.
    auto field = getLocalBounds().toFloat().reduced (0.5f);
    g.setColour (Palette::paper.withAlpha ((juce::uint8) 0xcc));
    g.fillRoundedRectangle (field, cornerRadius);
    g.setColour (editor.hasKeyboardFocus (false) ? Palette::sienna.withAlpha ((juce::uint8) 0x99)
                                                : Palette::inkStrong.withAlpha ((juce::uint8) 0x29));
    g.drawRoundedRectangle (field, cornerRadius, 1.0f);
}

void AdminTextField::resized()
{
    // The side inset of 14 keeps the text clear of the corners, whose radius is 10. A field 38
    // high leaves the editor 34.
    editor.setBounds (getLocalBounds().reduced (14, 2));
}
} // namespace velm::ui
