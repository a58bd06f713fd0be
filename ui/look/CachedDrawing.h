#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>

namespace velm::ui
{
/** A drawing that depends only on its size, kept as an image at the size and pixel scale it
    was last drawn at, so that a repaint copies the pixels instead of drawing them again.

    The image holds exactly the device pixels the area covers (size times the context's
    physical pixel scale), so at a whole-pixel position it is copied without resampling.
    Message thread only, like painting.
*/
class CachedDrawing final
{
public:
    /** Draws the picture into a transparent area of the given size at the origin. */
    using Draw = std::function<void (juce::Graphics&, juce::Rectangle<float>)>;

    /** An opaque picture covers every pixel of its area: it is kept without an alpha channel
        and replaces what lies under it, which is the fastest copy there is.
    */
    enum class Coverage
    {
        translucent,
        opaque
    };

    explicit CachedDrawing (Draw draw, Coverage coverage = Coverage::translucent);

    /** Paints the picture into area; drawn again only when the area's size or the context's
        pixel scale changed since the last time.
    */
    void paint (juce::Graphics& g, juce::Rectangle<int> area);

private:
    Draw draw;
    Coverage coverage;
    juce::Image image;
    juce::Point<int> size;
    float scale = 0.0f;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CachedDrawing)
};
} // namespace velm::ui
