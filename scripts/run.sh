#!/usr/bin/env bash
# Starts the local store and opens the client against it.
# With no display the client runs under Xvfb and leaves pictures of its window in
# ./snapshots (or the folder given as the first argument) instead.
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

store_log="$root/build/velm-store.log"
./build/tools/store/velm-store --auto-approve > "$store_log" 2>&1 &
store_pid=$!
client_pid=""
xvfb_pid=""

cleanup () {
    [ -n "$client_pid" ] && kill "$client_pid" 2>/dev/null || true
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    kill "$store_pid" 2>/dev/null || true
    wait 2>/dev/null || true
}
trap cleanup EXIT

for _ in $(seq 1 100); do
    curl -s --cacert build/store-state/ca.pem https://localhost:8443/wp-json/orvo/v1/velm/ping > /dev/null && break
    kill -0 "$store_pid" 2>/dev/null || { cat "$store_log"; echo "The local store did not start."; exit 1; }
    sleep 0.1
done
echo "Local store: https://localhost:8443 (log: $store_log)"

if [ -n "${DISPLAY:-}" ] || [ -n "${WAYLAND_DISPLAY:-}" ]; then
    ./build/orvo-velm "$@"
    exit 0
fi

shots=$(realpath -m "${1:-$root/snapshots}")
mkdir -p "$shots"
rm -f "$shots"/*.png

display=99
while [ -e "/tmp/.X${display}-lock" ] || [ -e "/tmp/.X11-unix/X${display}" ]; do
    display=$((display + 1))
done
Xvfb ":$display" -screen 0 1920x1200x24 -nolisten tcp > /dev/null 2>&1 &
xvfb_pid=$!
export DISPLAY=":$display"
for _ in $(seq 1 100); do
    [ -e "/tmp/.X11-unix/X${display}" ] && break
    sleep 0.1
done

echo "No display: running the client under Xvfb ($DISPLAY); pictures go to $shots"
./build/orvo-velm "--snapshot=$shots" &
client_pid=$!

for _ in $(seq 1 600); do
    [ -s "$shots/window.png" ] && break
    kill -0 "$client_pid" 2>/dev/null || break
    sleep 0.1
done

if [ -s "$shots/window.png" ]; then
    sleep 1
    echo "Saved: $(ls "$shots"/*.png | tr '\n' ' ')"
else
    echo "The client did not save a picture of its window."
    exit 1
fi
