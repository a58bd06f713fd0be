#pragma once

#include <juce_graphics/juce_graphics.h>

#include <functional>
#include <list>
#include <vector>

namespace velm::ui
{
/** The pixels of drawings that depend only on their size, one parameter and at most one
    picture (a card surface of a given size and corner radius, artwork scaled into its box),
    kept for the drawings painted lately so that a repaint copies them instead of filling
    gradients or resampling pictures again. Bounded in bytes; the least recently painted
    goes first. Message thread only, like painting.
*/
class SurfaceCache final
{
public:
    /** Draws the drawing into area (at the origin, in the drawing's own coordinates). */
    using Draw = std::function<void (juce::Graphics&, juce::Rectangle<float>)>;

    /** What the pixels depend on besides the area's size. */
    struct Key
    {
        int kind = 0;
        float parameter = 0.0f;
        juce::Image picture; ///< compared by identity
    };

    explicit SurfaceCache (size_t maximumBytes);

    /** Paints the drawing into area, from kept pixels when there are some. The pixels are
        kept at the context's pixel scale and at the area's offset within whole device
        pixels, so copying them gives what drawing would. At a scale that is not a whole
        number `draw` paints directly.
    */
    void paint (juce::Graphics& g, const Key& key, juce::Rectangle<float> area, const Draw& draw);

    /** The one cache the painters share. */
    static SurfaceCache& shared();

private:
    /** Part of the kept pixels, at its place in device pixels within the drawing's box. */
    struct Piece
    {
        juce::Point<int> position;
        juce::Image pixels;
    };

    struct Entry
    {
        Key key;
        int scale;
        juce::Point<float> size, offset;
        std::vector<Piece> pieces;
        size_t bytes;
    };

    static std::vector<Piece> split (const juce::Image& drawing);

    size_t maximumBytes;
    size_t bytes = 0;
    std::list<Entry> entries; // most recently painted first

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (SurfaceCache)
};
} // namespace velm::ui
