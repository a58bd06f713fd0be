#pragma once

#include "tools/store/Store.h"

#include <juce_core/juce_core.h>

namespace velm::store
{
/** Where the demo products' pictures live: the PNG and JPEG files in tools/store/artwork. */
juce::File demoArtworkFolder();

/** Path below the origin where the site keeps its uploaded pictures. */
inline constexpr const char* artworkPath = "/wp-content/uploads/velm/";

/** Serves every ".png", ".jpg" and ".jpeg" file of `folder` at artworkPath + its name, so
    each demo product's "image_url" (artworkPath + slug + ".png") answers with its picture.
    The files are read once, when the routes are added.
*/
void addArtworkRoutes (Store& store, const juce::File& folder = demoArtworkFolder());

/** Serves a picture for each of the first `count` extra products (demo::setExtraProducts),
    the demo's product pictures taken in turn, each at its own address.
*/
void addExtraArtworkRoutes (Store& store, int count, const juce::File& folder = demoArtworkFolder());
} // namespace velm::store
