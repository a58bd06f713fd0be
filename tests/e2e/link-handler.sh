#!/usr/bin/env bash
# The program installed into a home folder is the desktop's handler of orvo-velm:// links:
# xdg-open hands a link to the running instance through a second start, which exits at once,
# and an install link opens that product's panel in the running window.
set -euo pipefail
client=$1
store=$2
here=$(dirname "$0")
source "$here/lib/wait.sh"
source "$here/lib/store.sh"
build=$(dirname "$(realpath "$client")")
home=$(mktemp -d)
trap '[ -n "$watched" ] && kill $watched 2>/dev/null; stop_store; wait 2>/dev/null || true; rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run"
export XDG_CONFIG_DIRS="$home/none" XDG_DATA_DIRS="$home/none"
# No desktop session and no browser: xdg-open must find the handler through the desktop file alone.
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION BROWSER DBUS_SESSION_BUS_ADDRESS
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
logs="$XDG_DATA_HOME/Orvonic/Orvo Velm/Logs"
shots="$home/shots"

cmake --install "$build" --prefix "$home/.local" > "$home/install.log" 2>&1 || { cat "$home/install.log"; exit 1; }
export PATH="$home/.local/bin:$PATH"
[ "$(xdg-mime query default x-scheme-handler/orvo-velm)" = orvo-velm.desktop ] \
    || { echo "the install did not register the link handler"; exit 1; }

# The product of the install link comes from the store's catalogue.
start_store "$store" "$home"

# The snapshot 16 s after start-up shows what the links did by then.
orvo-velm "--snapshot=$shots" &
watched=$!
wait_for_log "Keychain: " "$logs"

# xdg-open runs the desktop file's command line and returns when that second start has ended.
timeout 60 xdg-open 'orvo-velm://downloads'
wait_for_log "deep link: orvo-velm://downloads" "$logs"

timeout 60 orvo-velm 'orvo-velm://downloads?from=second-start' || { echo "a second start did not exit at once"; exit 1; }
wait_for_log "deep link: orvo-velm://downloads?from=second-start" "$logs"

timeout 60 xdg-open 'orvo-velm://install/velm-verb'
wait_for_log "deep link: orvo-velm://install/velm-verb" "$logs"
[ ! -e "$shots/components.json" ] || { echo "the snapshot came before the links: nothing to check"; exit 1; }

wait_for_file "$shots/components.json" 60
python3 - "$shots/components.json" <<'PY'
import json, sys
shown = json.load(open(sys.argv[1]))
if shown["page"] != "library" or shown["panel"] != {"open": True, "slug": "velm-verb"}:
    sys.exit("after the install link the window shows %s with the panel %s" % (shown["page"], shown["panel"]))
PY
[ -s "$shots/window.png" ] || { echo "no picture of the window"; exit 1; }

[ "$(ls "$logs"/velm*.log | wc -l)" -eq 1 ] || { echo "a second start opened its own log"; exit 1; }
echo "links reach the running instance; the install link opened the panel of velm-verb"
