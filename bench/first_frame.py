#!/usr/bin/python3
"""Times a program from its start to the first frame it paints on the X display in $DISPLAY.

    first_frame.py MIN_PIXELS COMMAND [ARG ...]

Watches the whole screen for drawing (the X DAMAGE extension), starts the command, and prints
the milliseconds until the first drawing of at least MIN_PIXELS pixels at once that changes
the pixels at the middle of the screen, where a centred window lies: a window's first full
paint, not a cursor, a title or the mapping of a window that has not painted yet. The command
is then ended. Needs python3-xlib.
"""

import os
import signal
import subprocess
import sys
import time

from Xlib import X, display
from Xlib.ext import damage


def main():
    if len(sys.argv) < 3:
        print(__doc__, file=sys.stderr)
        return 2

    min_pixels = int(sys.argv[1])
    command = sys.argv[2:]

    screen = display.Display()
    if not screen.has_extension("DAMAGE"):
        print("first_frame: the display has no DAMAGE extension", file=sys.stderr)
        return 1

    screen.damage_query_version()
    root = screen.screen().root
    middle_x = screen.screen().width_in_pixels // 2 - 4
    middle_y = screen.screen().height_in_pixels // 2 - 4

    def middle():
        return root.get_image(middle_x, middle_y, 8, 8, X.ZPixmap, 0xFFFFFFFF).data

    # Marks the middle first, so that a window's first paint changes it whatever an earlier
    # window left there; a window mapped before it paints shows the mark through.
    mark = root.create_gc(foreground=0xFF00FF, subwindow_mode=X.IncludeInferiors)
    root.fill_rectangle(mark, middle_x, middle_y, 8, 8)
    before = middle()
    root.damage_create(damage.DamageReportRawRectangles)
    screen.sync()

    start = time.monotonic()
    child = subprocess.Popen(command, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, start_new_session=True)
    elapsed = None
    deadline = start + 60.0

    try:
        while elapsed is None and time.monotonic() < deadline and child.poll() is None:
            if screen.pending_events() == 0:
                time.sleep(0.0005)
                continue

            event = screen.next_event()
            if event.type == screen.extension_event.DamageNotify:
                area = event.area
                covers_middle = area.x <= middle_x and area.y <= middle_y \
                    and area.x + area.width >= middle_x + 8 and area.y + area.height >= middle_y + 8
                if area.width * area.height >= min_pixels and covers_middle and middle() != before:
                    elapsed = (time.monotonic() - start) * 1000.0
    finally:
        if child.poll() is None:
            os.killpg(child.pid, signal.SIGTERM)
            try:
                child.wait(timeout=10)
            except subprocess.TimeoutExpired:
                os.killpg(child.pid, signal.SIGKILL)
                child.wait()

    if elapsed is None:
        print("first_frame: no frame of %d pixels appeared" % min_pixels, file=sys.stderr)
        return 1

    print("%.1f" % elapsed)
    return 0


if __name__ == "__main__":
    sys.exit(main())
