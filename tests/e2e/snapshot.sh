#!/usr/bin/env bash
# "--snapshot=" writes the window, the library's main panel and the map of clickable parts;
# the inbox picture only once the store has sent messages.
set -euo pipefail
client=$1
store=$2
here=$(dirname "$0")
source "$here/lib/wait.sh"
source "$here/lib/store.sh"
home=$(mktemp -d)
# The pictures stay in the build folder for a person to look at.
kept="$(dirname "$(realpath "$client")")/e2e-snapshots"
rm -rf "$kept"
keep () { mkdir -p "$kept"; cp -r "$home/offline" "$home/online" "$kept"/ 2>/dev/null || true; }
trap '[ -n "$watched" ] && kill $watched 2>/dev/null; stop_store; wait 2>/dev/null || true; keep; rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"

# The pictures come 16 s after start-up; components.json is written last.
take_snapshots () {
    local shots=$1
    "$client" "--snapshot=$shots" &
    watched=$!
    wait_for_file "$shots/components.json" 60
    kill "$watched"; wait "$watched" 2>/dev/null || true
    watched=""

    read -r width height < <(python3 -c 'import json, sys; m = json.load(open(sys.argv[1])); print(m["width"], m["height"])' "$shots/components.json")
    [ "$(png_size "$shots/window.png")" = "$((2 * width)) $((2 * height))" ] \
        || { echo "window.png is not the window at twice its size"; exit 1; }
    read -r pw ph < <(png_size "$shots/plugins.png")
    [ "$pw" -gt 0 ] && [ "$pw" -lt "$((2 * width))" ] && [ "$ph" -gt 0 ] && [ "$ph" -le 860 ] \
        || { echo "plugins.png is $pw x $ph, not the lowest 430 px of the panel at twice its size"; exit 1; }
    [ -z "$(ls "$shots" | grep '\.tmp$' || true)" ] || { echo "a temporary file was left behind"; exit 1; }
}

# No store, no catalogue, no messages: no inbox picture.
hold_store_port
take_snapshots "$home/offline"
[ ! -e "$home/offline/inbox.png" ] || { echo "inbox.png without any message"; exit 1; }

# The store's catalogue carries an inbox.
start_store "$store" "$home"
take_snapshots "$home/online"
read -r iw ih < <(png_size "$home/online/inbox.png")
[ "$iw" -eq 720 ] && [ "$ih" -gt 80 ] || { echo "inbox.png is $iw x $ih, not the 360-px panel at twice its size"; exit 1; }

echo "snapshots in $kept: offline $(ls "$home/offline" | tr '\n' ' '), online $(ls "$home/online" | tr '\n' ' ')"
