#!/usr/bin/env bash
# Runs a command under a virtual display of its own. Xvfb picks a free display number
# itself (-displayfd), so several runs at once never race for one.
set -euo pipefail
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3> "$fifo" > /dev/null 2>&1 &
xvfb=$!
trap 'kill $xvfb 2>/dev/null || true; wait $xvfb 2>/dev/null || true; rm -f "$fifo"' EXIT
read -r display < "$fifo"
# No session bus either: the program under test must not reach the keyring of whoever runs the tests.
DISPLAY=":$display" DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent" "$@"
