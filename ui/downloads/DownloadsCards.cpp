/*
 * Paints two card components of the downloads page from their current size alone. Both clamp
 * widths and heights at zero, so a component that is still tiny yields empty rectangles, not
 * negative ones.
 */
#include "ui/downloads/DownloadsCards.h"

#include "ui/look/Fonts.h"
#include "ui/look/Palette.h"
#include "ui/look/Surfaces.h"
#include "ui/look/TextLayout.h"

namespace velm::ui
{
void DownloadsView::Card::paint (juce::Graphics& g)
{
    auto w = (float) getWidth();
    auto h = (float) getHeight();
    auto band = juce::jmin (h, 56.0f);

    // The band goes over the surface, one pixel in from the sides and bottom so the card's edge
    // stays visible; its radius of 19 is the card's 20 less that pixel.
    paintCardSurface (g, getLocalBounds().toFloat(), 20.0f);
    paintFooterBand (g, { 1.0f, h - band, juce::jmax (w - 2.0f, 0.0f), juce::jmax (band - 1.0f, 0.0f) }, 19.0f);
}

DownloadsView::EmptyCard::EmptyCard (const juce::String& eyebrowText, const juce::String& titleText,
                                     const juce::String& bodyText)
    : eyebrow (eyebrowText), title (titleText), body (bodyText)
{
    setInterceptsMouseClicks (false, false);
}

void DownloadsView::EmptyCard::paint (juce::Graphics& g)
{
    auto w = (float) getWidth();
    auto h = (float) getHeight();

    paintRaisedSurface (g, { 2.0f, 3.5f, juce::jmax (w - 4.0f, 0.0f), juce::jmax (h - 4.0f, 0.0f) }, 0.0f);

    auto x = 22.0f;
    auto column = juce::jmax (w - 44.0f, 0.0f);
    auto y = 21.5f;
    auto rest = juce::jmax (h - 40.0f, 0.0f);

    // Moves y down and shrinks rest by the same amount, stopping when rest is used up. At height
    // 240 rest starts at 200; the eyebrow and its gap leave 178.
    auto take = [&y, &rest] (float wanted)
    {
        auto taken = juce::jmin (rest, wanted);
        y += taken;
        rest -= taken;
        return taken;
    };

    auto eyebrowHeight = juce::jmin (rest, 16.0f);
    paintEyebrow (g, eyebrow, { x, y, column, eyebrowHeight }, Palette::sienna);
    take (eyebrowHeight);
    take (6.0f);

    // The height drawWrapped returns decides where the body starts, so it moves with the title's
    // wrapping.
    take (drawWrapped (g, title, { x, y, column, rest }, uiFont (21.0f, FontWeight::ExtraBold, -0.02f),
                       Palette::inkStrong, 2, 24.0f));
    take (6.0f);

    drawWrapped (g, body, { x, y, column, rest }, uiFont (13.5f, FontWeight::Regular, 0.0f),
                 Palette::ink.withAlpha ((juce::uint8) 0xbd), 5, 20.0f);
}
} // namespace velm::ui
