#pragma once

#include "state/AppState.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

// What the picture tools that draw on the demo store share: waiting on the message loop,
// drawing off-screen, writing PNG files, signing in and the tool's start-up.
namespace velm::ui
{
/** Runs the message loop until `done` holds, for about 20 s at the most; says whether it holds. */
bool waitFor (const std::function<bool()>& done);

/** Writes `image` to `file` as PNG and prints the file's path (and whether it failed). */
bool write (const juce::Image& image, const juce::File& file);

/** Draws `area` of `component` at `scale` over the canvas colour. */
juce::Image render (juce::Component& component, juce::Rectangle<int> area, float scale);

/** Asks the image cache for every one of `urls` and waits until none is still being fetched. */
void awaitPictures (AppState& state, const juce::StringArray& urls);

/** Refreshes `state` from the store and waits until the refresh has ended. */
void refreshAndWait (AppState& state);

/** Gives `state` tokens of the demo account, as a browser sign-in leaves them, and refreshes. */
void signInAsDemoUser (AppState& state);

/** A picture tool's whole `main`: takes the one FOLDER argument, sets up JUCE and the look,
    starts the local store with the catalogue, sign-in and artwork routes from a temporary
    home, points the program at it and calls `run` with the folder.
*/
int runShotTool (int argc, char** argv, const char* toolName, const std::function<int (const juce::File&)>& run);
} // namespace velm::ui
