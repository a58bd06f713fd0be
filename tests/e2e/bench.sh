#!/usr/bin/env bash
# "--bench" paints the library, downloads and settings pages and writes one line per page.
set -euo pipefail
client=$1
here=$(dirname "$0")
source "$here/lib/wait.sh"
home=$(mktemp -d)
trap '[ -n "$watched" ] && kill $watched 2>/dev/null; wait 2>/dev/null || true; rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
logs="$XDG_DATA_HOME/Orvonic/Orvo Velm/Logs"

"$client" --bench &
watched=$!
# The benchmark starts 5 s after start-up.
wait_for_log "bench page 2: " "$logs" 60

lines=$(tr -d '\r' < "$logs"/velm*.log | grep -E '^bench page [0-9]+: ')
expected='^bench page [012]: [0-9]+\.[0-9] ms per full repaint at 2x$'
[ "$(printf '%s\n' "$lines" | wc -l)" -eq 3 ] || { echo "not three bench lines:"; echo "$lines"; exit 1; }
[ "$(printf '%s\n' "$lines" | cut -d: -f1 | tr '\n' ,)" = "bench page 0,bench page 1,bench page 2," ] \
    || { echo "the pages are not 0, 1, 2 in order:"; echo "$lines"; exit 1; }
printf '%s\n' "$lines" | grep -Evq "$expected" && { echo "a bench line is not as expected:"; echo "$lines"; exit 1; }
echo "$lines"
