#!/usr/bin/env bash
# A second start hands its deep link to the running instance and exits; the first logs it.
set -euo pipefail
client=$1
home=$(mktemp -d)
trap 'kill $first 2>/dev/null || true; wait 2>/dev/null || true; rm -rf "$home"' EXIT
export HOME="$home" XDG_DATA_HOME="$home/data" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
logs="$XDG_DATA_HOME/Orvonic/Orvo Velm/Logs"

wait_for_log () {
    for _ in $(seq 1 300); do
        grep -qF "$1" "$logs"/velm*.log 2>/dev/null && return 0
        kill -0 "$first" 2>/dev/null || { echo "first instance exited"; return 1; }
        sleep 0.1
    done
    echo "timed out waiting for: $1"; cat "$logs"/velm*.log 2>/dev/null || true
    return 1
}

"$client" &
first=$!
wait_for_log "Keychain: "

"$client" "orvo-velm://downloads?from=test"
wait_for_log "deep link: orvo-velm://downloads?from=test"

[ "$(ls "$logs"/velm*.log | wc -l)" -eq 1 ] || { echo "the second start opened its own log"; exit 1; }
echo "second start handed over"
