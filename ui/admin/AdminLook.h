#pragma once

#include "ui/look/Fonts.h"

namespace velm::ui::adminLook
{
/** The console's type and measures, on the program's scale. */
inline juce::Font bodyFont() { return uiFont (12.5f, FontWeight::Regular, 0.0f); }
inline juce::Font nameFont() { return uiFont (14.0f, FontWeight::Bold, 0.0f); }
inline juce::Font rowFont() { return uiFont (13.0f, FontWeight::Regular, 0.0f); }
inline juce::Font strongRowFont() { return uiFont (13.0f, FontWeight::SemiBold, 0.0f); }
inline juce::Font metaFont() { return monoFont (10.0f, 0.1f); }

inline constexpr float bodyLineHeight = 17.0f;
inline constexpr float cardRadius = 16.0f;
inline constexpr int fieldHeight = 38;
inline constexpr int buttonHeight = 36;
inline constexpr int chipHeight = 26;

/** A date as the console shows it, e.g. "MAR 02 2025"; "" for 0. */
juce::String dateText (juce::int64 secondsSince1970);

/** A date and time, e.g. "MAR 02 · 14:05". */
juce::String timeText (juce::int64 secondsSince1970);
} // namespace velm::ui::adminLook
