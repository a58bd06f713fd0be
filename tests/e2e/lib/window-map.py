"""Reads the program's component map (components.json, see ui/main/ComponentMap.h) for
end-to-end scripts. Every command takes the map's file first:

    find MAP AREA KIND NAME [IN]   the centre of the first matching item, in screen pixels
                                   ("X Y"); fails when nothing matches. AREA or IN may be "*".
    has MAP AREA KIND NAME [IN]    succeeds when an item matches
    rect MAP AREA KIND NAME [IN]   "X Y WIDTH HEIGHT" of the first match, in the map's own
                                   coordinates (the main component's)
    toggle MAP NAME                "on" or "off" for the switch of that title
    screen MAP                     "WIDTH HEIGHT X Y" of the main component on the screen
    page MAP                       the page shown
    panel MAP                      the product panel's slug, "" when it is closed
    button MAP                     "down" while the window knows a mouse button is held, else "up"
    names MAP [AREA]               "kind name [in]" of every item, one a line
    layout MAP                     where everything is, without the texts: two maps with the
                                   same layout show nothing moving (a label may still change,
                                   such as a download's percentage)
"""
import json
import sys


def load(path):
    with open(path) as file:
        return json.load(file)


def matches(item, area, kind, name, inside):
    return ((area == "*" or item["area"] == area) and item["kind"] == kind and item["name"] == name
            and (inside is None or inside == "*" or item.get("in") == inside))


def first(shown, area, kind, name, inside=None):
    for item in shown["items"]:
        if matches(item, area, kind, name, inside):
            return item
    return None


def main(command, path, *rest):
    shown = load(path)

    if command in ("find", "has", "rect"):
        item = first(shown, *rest)
        if item is None:
            return 1
        if command == "find":
            print(shown["screenX"] + item["x"] + item["width"] // 2, shown["screenY"] + item["y"] + item["height"] // 2)
        if command == "rect":
            print(item["x"], item["y"], item["width"], item["height"])
        return 0

    if command == "toggle":
        item = first(shown, "*", "toggle", rest[0])
        if item is None:
            return 1
        print("on" if item["on"] else "off")
        return 0

    if command == "screen":
        print(shown["width"], shown["height"], shown["screenX"], shown["screenY"])
        return 0

    if command == "page":
        print(shown["page"])
        return 0

    if command == "panel":
        print(shown["panel"]["slug"] if shown["panel"]["open"] else "")
        return 0

    if command == "button":
        print("down" if shown.get("buttonDown") else "up")
        return 0

    if command == "names":
        for item in shown["items"]:
            if not rest or item["area"] == rest[0]:
                print(item["area"], item["kind"], item["name"], ("in " + item["in"]) if "in" in item else "")
        return 0

    if command == "layout":
        print(shown["screenX"], shown["screenY"], shown["width"], shown["height"], shown["page"], shown["panel"]["open"])
        for item in shown["items"]:
            print(item["area"], item["kind"], item["x"], item["y"], item["width"], item["height"])
        return 0

    sys.exit("unknown command: " + command)


if __name__ == "__main__":
    sys.exit(main(*sys.argv[1:]))
