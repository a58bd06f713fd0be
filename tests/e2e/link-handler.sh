#!/usr/bin/env bash
# The program installed into a home folder is the desktop's handler of orvo-velm:// links:
# xdg-open hands a link to the running instance through a second start, which exits at once.
set -euo pipefail
client=$1
build=$(dirname "$(realpath "$client")")
home=$(mktemp -d)
first=""
trap '[ -n "$first" ] && kill $first 2>/dev/null; wait 2>/dev/null || true; rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run"
export XDG_CONFIG_DIRS="$home/none" XDG_DATA_DIRS="$home/none"
# No desktop session and no browser: xdg-open must find the handler through the desktop file alone.
unset XDG_CURRENT_DESKTOP DESKTOP_SESSION BROWSER DBUS_SESSION_BUS_ADDRESS
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
logs="$XDG_DATA_HOME/Orvonic/Orvo Velm/Logs"

cmake --install "$build" --prefix "$home/.local" > "$home/install.log" 2>&1 || { cat "$home/install.log"; exit 1; }
export PATH="$home/.local/bin:$PATH"
[ "$(xdg-mime query default x-scheme-handler/orvo-velm)" = orvo-velm.desktop ] \
    || { echo "the install did not register the link handler"; exit 1; }

wait_for_log () {
    for _ in $(seq 1 300); do
        grep -qF "$1" "$logs"/velm*.log 2>/dev/null && return 0
        kill -0 "$first" 2>/dev/null || { echo "the running instance exited"; return 1; }
        sleep 0.1
    done
    echo "timed out waiting for: $1"; cat "$logs"/velm*.log 2>/dev/null || true
    return 1
}

orvo-velm &
first=$!
wait_for_log "Keychain: "

# xdg-open runs the desktop file's command line and returns when that second start has ended.
timeout 60 xdg-open 'orvo-velm://downloads'
wait_for_log "deep link: orvo-velm://downloads"

timeout 60 orvo-velm 'orvo-velm://install/velm-verb' || { echo "a second start did not exit at once"; exit 1; }
wait_for_log "deep link: orvo-velm://install/velm-verb"

[ "$(ls "$logs"/velm*.log | wc -l)" -eq 1 ] || { echo "a second start opened its own log"; exit 1; }
echo "links reach the running instance"
