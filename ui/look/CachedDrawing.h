#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <vector>

namespace velm::ui
{
/** A drawing that depends only on its size, kept as an image at the size and pixel scale it
    was drawn at (the last two), so that a repaint copies the pixels instead of drawing them
    again.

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

    /** Paints the picture into area; drawn again only for an area's size and pixel scale
        that is not among the last two drawn.
    */
    void paint (juce::Graphics& g, juce::Rectangle<int> area);

private:
    Draw draw;
    Coverage coverage;
    struct Kept
    {
        juce::Point<int> size;
        float scale;
        juce::Image image;
    };

    std::vector<Kept> kept;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (CachedDrawing)
};
} // namespace velm::ui
