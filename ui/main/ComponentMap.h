#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace velm::ui
{
/** Where the window's clickable parts are, for scripts that drive the program from outside.

    The main component writes the map as "components.json" beside its snapshots, last, so a
    script that sees the file sees the pictures too. Coordinates are the main component's
    own, in logical pixels (the pictures are at twice that scale), with (0, 0) at its top
    left corner; add "screenX" and "screenY" for a point on the screen. The file is one JSON
    object:

        {
          "width": 1240, "height": 820,           // the main component
          "screenX": 340, "screenY": 190,         // where its top left corner is on the screen
          "page": "library",                      // library, downloads, settings, beta, admin
          "panel": { "open": true, "slug": "velm-verb" },   // slug "" while closed
          "buttonDown": false,                    // a mouse button is held, as far as the window knows
          "items": [
            { "area": "header", "kind": "tab", "name": "Library", "selected": true,
              "enabled": true, "x": 477, "y": 14, "width": 82, "height": 36 },
            { "area": "page", "kind": "tile", "name": "velm-verb", ... },
            { "area": "page", "kind": "button", "name": "Install", "in": "velm-verb", ... }
          ]
        }

    "items" lists, in the order of the component tree (the header first, then the page, or
    the product panel while it is open and covers the page, then the inbox while it is open,
    area "inbox", then any alert window that is showing, area "dialog"):

    | kind      | what                                    | name                    |
    |-----------|-----------------------------------------|-------------------------|
    | "tab"     | a header tab                            | its label               |
    | "button"  | any other button                        | its text, else its title|
    | "toggle"  | an on/off switch; also has "on"         | its title               |
    | "tile"    | a product tile                          | the product's slug      |
    | "row"     | a product row                           | the product's name      |
    | "control" | any other clickable part with a title   | its title ("Messages" for the inbox bell, "Account") |
    | "popup"   | the open inbox, the whole call-out box  | "Messages"              |

    Parts without a name are left out; a name may repeat (two "Close" buttons of two offers),
    and then the order tells them apart. An item inside a tile or row carries that tile's or row's name as "in", a
    button of an alert window the alert's title. "x", "y",
    "width" and "height" are the part that can be seen: clipped to every enclosing
    component, the viewport's visible area included. Hidden items and items scrolled out of
    sight are left out, so the centre of every listed rectangle can be clicked.
*/
struct ComponentMap
{
    /** Adds the named items at or below `area`, a visible component inside `root`, as far as
        they lie in `visibleArea` (in `root`'s coordinates); each is marked with `areaName`.
    */
    static void collect (juce::Component& root, juce::Component& area, const juce::String& areaName,
                         juce::Rectangle<int> visibleArea, juce::Array<juce::var>& items);

    /** Adds the buttons of every alert window on the desktop that is showing, marked "dialog",
        at their places in `root`'s coordinates: an alert is a window of its own, wherever it is.
    */
    static void collectDialogs (juce::Component& root, juce::Array<juce::var>& items);

    /** Adds every call-out box among `root`'s children that is showing (the inbox), as an
        item of area "inbox", kind "popup", named "Messages", over the whole box.
    */
    static void collectPopups (juce::Component& root, juce::Array<juce::var>& items);
};
} // namespace velm::ui
