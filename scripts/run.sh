#!/usr/bin/env bash
# Starts the local store and opens the client against it.
# With no display the client runs under Xvfb in a throwaway home instead and leaves pictures
# in ./snapshots (or the folder given as the first argument): the library signed out, the
# downloads and settings pages, then, signed in through a stand-in browser, the library and
# the beta page.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)

./scripts/bootstrap.sh

mkdir -p build
if [ ! -f build/build.ninja ]; then
    cmake -S . -B build -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo > build.configure.log 2>&1 \
        || { cat build.configure.log; exit 1; }
fi
ninja -C build orvo-velm velm-store

source tests/e2e/lib/wait.sh
source tests/e2e/lib/store.sh
xvfb_pid=""
tour_home=""

cleanup () {
    [ -n "$watched" ] && kill "$watched" 2>/dev/null || true
    [ -n "${wm_pid:-}" ] && kill "$wm_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    stop_store
    wait 2>/dev/null || true
    [ -n "$tour_home" ] && rm -rf "$tour_home"
}
trap cleanup EXIT

# Only one store may serve the program's origin on this machine: this waits for any other.
start_store "$root/build/tools/store/velm-store" "$root/build"
echo "Local store: https://localhost:8443 (log: $root/build/store.log)"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    ./build/orvo-velm "$@"
    exit 0
fi

pictures=$(realpath -m "${1:-$root/snapshots}")
mkdir -p "$pictures"
rm -f "$pictures"/*.png "$pictures"/components.json

# Xvfb picks a free display number itself and writes it to the pipe.
fifo=$(mktemp -u)
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3> "$fifo" > /dev/null 2>&1 &
xvfb_pid=$!
read -r display < "$fifo"
rm -f "$fifo"
export DISPLAY=":$display"
unset DBUS_SESSION_BUS_ADDRESS

# A home of its own, so the tour signs nobody's own profile in or out.
tour_home=$(mktemp -d)
export HOME="$tour_home" XDG_DATA_HOME="$tour_home/.local/share" XDG_CONFIG_HOME="$tour_home/.config"
export XDG_RUNTIME_DIR="$tour_home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
export PATH="$root/tests/e2e/lib/browser:$PATH"
export VELM_BROWSER_LOG="$tour_home/browser.log" VELM_STORE_CA="$root/build/store-state/ca.pem"
export VELM_STORE_ORIGIN="https://localhost:8443"
source tests/e2e/lib/desktop.sh
fail () { echo "run.sh: $1 (pictures so far in $pictures)"; exit 1; }

echo "No display: running the client under Xvfb ($DISPLAY); pictures go to $pictures"
# As on a desktop: without a window manager, what a closed alert covered stays unpainted.
start_window_manager "$tour_home"
shots="$tour_home/shots"
./build/orvo-velm "--snapshot=$shots" > "$tour_home/client.log" 2>&1 &
watched=$!
wait_for_log "snapshots: SIGUSR1" "$XDG_DATA_HOME/Orvonic/Orvo Velm/Logs" 30 > /dev/null || fail "the client did not start"

offer_closed () { settled_map; ! shows dialog button Later "Update Orvo Velm"; }

# keep NAME: a screenshot of the window as NAME.png.
keep () {
    local width height left top
    read -r width height left top < <(window_map screen "$shots/components.json")
    import -window root -crop "${width}x${height}+${left}+${top}" +repage "$pictures/$1.png"
    echo "  $pictures/$1.png"
}

# The client offers its own update 8 s after start: "Later", then the tour.
await_shown 30 dialog button Later "Update Orvo Velm"
click dialog button Later "Update Orvo Velm"
await "the offer to close" 10 offer_closed
# Nothing more until the snapshot that "--snapshot=" writes 16 s after start is done.
wait_for_log "snapshots: written" "$XDG_DATA_HOME/Orvonic/Orvo Velm/Logs" 30 > /dev/null \
    || fail "the client wrote no snapshot"
# That snapshot is the client's own picture of its window at twice its size.
for picture in window plugins inbox; do
    [ ! -s "$shots/$picture.png" ] || { cp "$shots/$picture.png" "$pictures/"; echo "  $pictures/$picture.png"; }
done
settled_map
if shows dialog button OK "Velm Mod is coming"; then
    click dialog button OK "Velm Mod is coming"
fi
await_shown 20 page tile velm-drift
keep library

click header tab Downloads
await "the downloads page" 10 page_is downloads
keep downloads
click header tab Settings
await "the settings page" 10 page_is settings
keep settings

click header tab Library
await "the library page" 10 page_is library
click header button "Sign in"
await_shown 30 page button "Check for updates"
keep library-signed-in
click header tab Beta
await_shown 10 page tile velm-lab
keep beta

cp "$shots/components.json" "$pictures/components.json"
echo "Beside them, components.json says where the beta page's parts are."
