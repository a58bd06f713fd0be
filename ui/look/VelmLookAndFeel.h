#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm::ui
{
/** The program's look-and-feel, installed as the default at start-up. It recolours the
    framework's own windows and menus with the palette and draws default-font text in Archivo.
*/
class VelmLookAndFeel final : public juce::LookAndFeel_V4
{
public:
    VelmLookAndFeel();

    int getDefaultScrollbarWidth() override;
    void drawScrollbar (juce::Graphics& g, juce::ScrollBar& bar, int x, int y, int width, int height, bool isVertical,
                        int thumbStart, int thumbSize, bool isMouseOver, bool isMouseDown) override;
    juce::Typeface::Ptr getTypefaceForFont (const juce::Font& font) override;
    void drawCallOutBoxBackground (juce::CallOutBox& box, juce::Graphics& g, const juce::Path& path,
                                   juce::Image& cachedImage) override;

private:
    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (VelmLookAndFeel)
};
} // namespace velm::ui
