#pragma once

#include <juce_graphics/juce_graphics.h>

namespace velm::ui
{
/** Every colour the client paints with. All are opaque; translucent variants are made
    where they are used, with an alpha byte or a clamped float alpha.
*/
struct Palette
{
    static inline const juce::Colour canvas { 0xffe9e2d5 };
    static inline const juce::Colour paper { 0xfff3eee5 };
    static inline const juce::Colour paperWarm { 0xfff5ddbe };
    static inline const juce::Colour cardTop { 0xffe4dcce };
    static inline const juce::Colour cardBottom { 0xffd8cebe };
    static inline const juce::Colour raisedTop { 0xfff1e3c9 };
    static inline const juce::Colour raisedMid { 0xffe8d9bf };
    static inline const juce::Colour raisedBottom { 0xffe0cfb2 };
    static inline const juce::Colour ink { 0xff2a2419 };
    static inline const juce::Colour inkStrong { 0xff141414 };
    static inline const juce::Colour onAccent { 0xff0a0a0a };
    static inline const juce::Colour accent { 0xfffca85a };
    static inline const juce::Colour accentLight { 0xffffc08a };
    static inline const juce::Colour accentDeep { 0xffee9440 };
    static inline const juce::Colour sienna { 0xff9a4f0e };
    static inline const juce::Colour siennaDeep { 0xff6b3608 };
    static inline const juce::Colour gold { 0xffb8862a };
    static inline const juce::Colour danger { 0xffb3261e };
    static inline const juce::Colour dangerBright { 0xffe5484d };
    static inline const juce::Colour well { 0xff100e0c };
    static inline const juce::Colour white { 0xffffffff };
    static inline const juce::Colour black { 0xff000000 };
};

/** `colour` with a float alpha clamped to 0..1 first (withAlpha itself expects the range). */
juce::Colour withClampedAlpha (juce::Colour colour, float alpha);

/** `Palette::ink` with the alpha clamped to 0..1: the muted text colour. */
juce::Colour inkAlpha (float alpha);
} // namespace velm::ui
