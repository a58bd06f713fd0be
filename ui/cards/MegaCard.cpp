/*
 * Paints a rounded panel and, when asked for, a band along its bottom edge.
 */
#include "ui/cards/MegaCard.h"

#include "ui/look/Surfaces.h"

namespace velm::ui
{
MegaCard::MegaCard (bool withFooter) : footer (withFooter)
{
    setBufferedToImage (true);
}

void MegaCard::paint (juce::Graphics& g)
{
    auto w = (float) getWidth();
    auto h = (float) getHeight();
    paintCardSurface (g, getLocalBounds().toFloat(), 20.0f);

    if (footer)
    {
        auto e = juce::jmin (h, 56.0f);
        // Inset by 1 px, with the radius cut from 20 to 19 to match, so the card's edge stays
        // visible.
        paintFooterBand (g, { 1.0f, h - e, juce::jmax (w - 2.0f, 0.0f), juce::jmax (e - 1.0f, 0.0f) }, 19.0f);
    }
}
} // namespace velm::ui
