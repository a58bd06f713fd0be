#!/usr/bin/env bash
# Builds the benchmark tree (build-bench/) and prints one table: for each measure our figure,
# the anchor's figure from the same run, their ratio, the goal, and whether it is met.
#
#   scripts/bench.sh             every row; the test-command row shows the last recorded run
#   scripts/bench.sh --ci-time   also times the README's test command on two cores
#                                (taskset -c 0,1) in a fresh clone of HEAD and records it;
#                                that alone takes twenty minutes or more
#
# The local store runs on port $VELM_BENCH_PORT (default 18454) with its keys in
# build-bench/store-state; the client runs under its own Xvfb from a temporary home.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$(pwd)
tree="$root/build-bench"
port=${VELM_BENCH_PORT:-18454}
ci_time=0
[ "${1:-}" = "--ci-time" ] && ci_time=1

./scripts/bootstrap.sh

# Besides the build's packages: the X library the first-frame probe talks to the display with.
if ! dpkg-query -W -f='${Status}' python3-xlib 2>/dev/null | grep -q "install ok installed"; then
    sudo_cmd=()
    [ "$(id -u)" -ne 0 ] && sudo_cmd=(sudo)
    "${sudo_cmd[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends python3-xlib
fi

echo "== build ($tree)"
mkdir -p "$tree"
cmake -S . -B "$tree" -G Ninja -Wno-dev -DCMAKE_BUILD_TYPE=RelWithDebInfo -DVELM_BUILD_BENCH=ON \
    "-DVELM_SITE_ORIGIN=https://localhost:$port" > "$tree.configure.log" 2>&1 \
    || { cat "$tree.configure.log"; exit 1; }
ninja -C "$tree" orvo-velm velm-store bench_ed25519 bench_transfer bench_repaint bench_window

work=$(mktemp -d)
rows="$work/rows"
: > "$rows"
background=()

stop () {
    local pid=$1
    kill -TERM "$pid" 2>/dev/null || return 0
    for _ in $(seq 1 50); do
        kill -0 "$pid" 2>/dev/null || { wait "$pid" 2>/dev/null || true; return 0; }
        sleep 0.1
    done
    kill -KILL "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
}

cleanup () {
    for pid in "${background[@]}"; do
        stop "$pid"
    done
    rm -rf "$work"
}
trap cleanup EXIT

# Rows: key, ours, anchor[, ratio]. The keys are the table's measures, below.
echo "== installer transfer and verification (1 GiB)"
"$tree/bench/bench_transfer" | tee "$work/transfer.txt" || true
grep '^row' "$work/transfer.txt" | cut -f2- >> "$rows" || true

echo "== Ed25519"
"$tree/bench/bench_ed25519" | tee "$work/ed25519.txt" || true
grep '^row' "$work/ed25519.txt" | cut -f2- >> "$rows" || true

# A display of our own, and the local store with a catalogue of 100 products with pictures.
fifo="$work/display"
mkfifo "$fifo"
Xvfb -displayfd 3 -screen 0 1920x1200x24 -nolisten tcp 3> "$fifo" > /dev/null 2>&1 &
background+=($!)
read -r display < "$fifo"
export DISPLAY=":$display"

# No update offer: its dialog would be a second window beside the bare one.
"$tree/tools/store/velm-store" --port "$port" --home "$tree/store-state" --extra-products 92 --no-update \
    > "$work/store.log" 2>&1 &
background+=($!)
for _ in $(seq 1 100); do
    curl -s --cacert "$tree/store-state/ca.pem" "https://localhost:$port/wp-json/orvo/v1/velm/ping" > /dev/null && break
    sleep 0.1
done

home="$work/home"
mkdir -p "$home/run"
chmod 700 "$home/run"
# The client's own folders and no session bus, so that nothing of whoever runs this is touched.
client=(env HOME="$home" XDG_DATA_HOME="$home/data" XDG_CONFIG_HOME="$home/config" XDG_CACHE_HOME="$home/cache"
        XDG_RUNTIME_DIR="$home/run" DBUS_SESSION_BUS_ADDRESS="unix:path=/nonexistent")
logs="$home/data/Orvonic/Orvo Velm/Logs"

echo "== full repaint at 2x"
"${client[@]}" "$tree/orvo-velm" --bench > /dev/null 2>&1 &
client_pid=$!
background+=($client_pid)
for _ in $(seq 1 150); do
    grep -qs "bench page 2:" "$logs"/*.log && break
    sleep 0.1
done
stop "$client_pid"

if grep -qs "bench page 2:" "$logs"/*.log; then
    repaint_source="the program's --bench"
    grep -h "bench page" "$logs"/*.log | tee "$work/repaint.txt"
else
    # A program without --bench yet: the same measurement off-screen, on the demo store.
    repaint_source="bench_repaint (no --bench in the program)"
    "$tree/bench/bench_repaint" | tee "$work/repaint.txt" || true
fi
sed -n 's/.*bench page \([0-9]\): \([0-9.]*\) ms.*/repaint-\1\t\2\t8.3/p' "$work/repaint.txt" >> "$rows"

echo "== start to first painted frame (warm cache), ours and a bare window, in turn"
# One run first, to fill the caches with the catalogue and its pictures.
"${client[@]}" "$tree/orvo-velm" > /dev/null 2>&1 &
client_pid=$!
background+=($client_pid)
sleep 15
stop "$client_pid"

probe=(/usr/bin/python3 "$root/bench/first_frame.py" 400000)
ours_starts=()
bare_starts=()
for _ in $(seq 1 7); do
    bare_starts+=("$("${client[@]}" "${probe[@]}" "$tree/bench/bench_window")")
    ours_starts+=("$("${client[@]}" "${probe[@]}" "$tree/orvo-velm")")
    sleep 1
done
median () { printf '%s\n' "$@" | sort -g | awk '{ v[NR] = $1 } END { print v[int((NR + 1) / 2)] }'; }
echo "ours (ms): ${ours_starts[*]}"
echo "bare (ms): ${bare_starts[*]}"
printf 'start\t%s\t%s\n' "$(median "${ours_starts[@]}")" "$(median "${bare_starts[@]}")" >> "$rows"

echo "== idle for 60 s and memory at rest, ours and a bare window side by side"
"${client[@]}" "$tree/orvo-velm" > /dev/null 2>&1 &
ours_pid=$!
background+=($ours_pid)
"${client[@]}" "$tree/bench/bench_window" > /dev/null 2>&1 &
bare_pid=$!
background+=($bare_pid)
sleep 20 # the refresh, the pictures and the entrance animation are over by then

ticks () { awk '{ print $14 + $15 }' "/proc/$1/stat"; }
ours_before=$(ticks "$ours_pid")
bare_before=$(ticks "$bare_pid")
sleep 60
ours_after=$(ticks "$ours_pid")
bare_after=$(ticks "$bare_pid")
hz=$(getconf CLK_TCK)
ours_rss=$(awk '/^VmRSS/ { print $2 / 1024 }' "/proc/$ours_pid/status")
bare_rss=$(awk '/^VmRSS/ { print $2 / 1024 }' "/proc/$bare_pid/status")
products=$(/usr/bin/python3 -c 'import json, sys; print(len(json.load(open(sys.argv[1]))["products"]))' \
    "$home/data/Orvonic/Orvo Velm/manifest.json" 2>/dev/null || echo "?")
echo "CPU over 60 s: ours $(( ours_after - ours_before )) ticks, bare $(( bare_after - bare_before )) ticks ($hz a second)"
echo "resident: ours $ours_rss MB, bare $bare_rss MB; products in the accepted catalogue: $products"
awk -v a="$(( ours_after - ours_before ))" -v b="$(( bare_after - bare_before ))" -v hz="$hz" \
    'BEGIN { printf "idle\t%.2f\t%.2f\n", a / hz, b / hz }' >> "$rows"
printf 'memory\t%.0f\t%.0f\n' "$ours_rss" "$bare_rss" >> "$rows"
stop "$ours_pid"
stop "$bare_pid"

ci_record="$tree/ci-time.txt"
if [ "$ci_time" -eq 1 ]; then
    echo "== the README's test command on two cores, in a fresh clone of HEAD"
    clone="$work/clone"
    git clone -q "$root" "$clone"
    start=$(date +%s)
    status=0
    (cd "$clone" && taskset -c 0,1 ./scripts/test.sh > "$tree/ci-time.log" 2>&1) || status=$?
    end=$(date +%s)
    echo "$(( end - start )) $status $(git rev-parse --short HEAD) $(date -u +%Y-%m-%d)" > "$ci_record"
    tail -3 "$tree/ci-time.log"
fi
if [ -s "$ci_record" ]; then
    read -r seconds status commit day < "$ci_record"
    printf 'ci\t%.1f\t90\n' "$(awk -v s="$seconds" 'BEGIN { print s / 60 }')" >> "$rows"
    ci_note="test command: $commit on $day, exit status $status"
else
    ci_note="test command: not timed yet (scripts/bench.sh --ci-time)"
fi

echo
echo "Repaint from: $repaint_source; $ci_note."
echo
# measure | ours | anchor | ratio | goal | met. The ratio is our throughput over the anchor's
# for rates, our time over the anchor's for times.
awk -F'\t' '
function row(measure, ours, anchor, ratio, goal, met) {
    printf "| %-44s | %-14s | %-16s | %-6s | %-22s | %-4s |\n", measure, ours, anchor, ratio, goal, met
}
function verdict(ok) { return ok ? "yes" : "NO" }
function missing(key, measure, goal) { if (! (key in seen)) row(measure, "not measured", "-", "-", goal, "NO") }
{ seen[$1] = 1 }
BEGIN {
    row("Measure", "Ours", "Anchor", "Ratio", "Goal", "Met")
    printf "|%s|%s|%s|%s|%s|%s|\n", "----------------------------------------------", "----------------",
        "------------------", "--------", "------------------------", "------"
}
$1 == "transfer" { r = $3 / $2; row("installer transfer alone, 1 GiB", sprintf("%.2f s", $2), sprintf("curl %.2f s", $3), sprintf("%.3f", r), ">= 0.95x throughput", verdict(r >= 0.95)) }
$1 == "verification" { r = $3 / $2; row("verification (size + SHA-256 from disk)", sprintf("%.2f s", $2), sprintf("openssl %.2f s", $3), sprintf("%.3f", r), ">= 0.9x throughput", verdict(r >= 0.9)) }
$1 == "transfer+verify" { r = $2 / $3; row("transfer + verify", sprintf("%.2f s", $2), sprintf("both %.2f s", $3), sprintf("%.3f", r), "<= 1.05x their sum", verdict(r <= 1.05)) }
$1 == "peak-memory" { r = $2 / $3; row("peak memory, 1 GiB against 64 MiB", sprintf("%.1f MiB", $2), sprintf("%.1f MiB", $3), sprintf("%.3f", r), "flat (<= 1.1x)", verdict(r <= 1.1)) }
$1 == "ed25519-release" { row("Ed25519, 64 MiB release", sprintf("%.1f ms", $2), sprintf("OpenSSL %.1f ms", $3), sprintf("%.3f", $4), ">= 0.8x throughput", verdict($4 >= 0.8)) }
$1 == "ed25519-message" { row("Ed25519, 64-byte message", sprintf("%.0f /s", 1000 / $2), sprintf("OpenSSL %.0f /s", 1000 / $3), sprintf("%.3f", $4), "printed, no goal", "-") }
$1 ~ /^repaint-/ { split("library downloads settings", page, " "); n = substr($1, 9) + 1
    row("full repaint at 2x, " page[n] " page", sprintf("%.1f ms", $2), sprintf("frame %.1f ms", $3), sprintf("%.3f", $2 / $3), "<= 8 ms", verdict($2 <= 8)) }
$1 == "start" { r = $2 / $3; row("start to first painted frame, warm cache", sprintf("%.0f ms", $2), sprintf("bare %.0f ms", $3), sprintf("%.3f", r), "<= 1.5x", verdict(r <= 1.5)) }
$1 == "idle" { r = ($3 > 0) ? $2 / $3 : 0; row("idle, nothing animating, CPU over 60 s", sprintf("%.2f s", $2), sprintf("bare %.2f s", $3), sprintf("%.3f", r), "<= 1.05x", verdict(r <= 1.05)) }
$1 == "memory" { row("memory at rest, 100 products with artwork", sprintf("%.0f MB", $2), sprintf("bare %.0f MB", $3), "-", "<= 120 MB resident", verdict($2 <= 120)) }
END {
    missing("transfer", "installer transfer alone, 1 GiB", ">= 0.95x throughput")
    missing("verification", "verification (size + SHA-256 from disk)", ">= 0.9x throughput")
    missing("transfer+verify", "transfer + verify", "<= 1.05x their sum")
    missing("ed25519-release", "Ed25519, 64 MiB release", ">= 0.8x throughput")
    missing("repaint-0", "full repaint at 2x, library page", "<= 8 ms")
    missing("start", "start to first painted frame, warm cache", "<= 1.5x")
    missing("idle", "idle, nothing animating, CPU over 60 s", "<= 1.05x")
    missing("memory", "memory at rest, 100 products with artwork", "<= 120 MB resident")
    missing("ci", "test command, 2 cores, fresh clone", "<= 20 min")
}
$1 == "ci" { row("test command, 2 cores, fresh clone", sprintf("%.1f min", $2), sprintf("CI limit %d min", $3), sprintf("%.3f", $2 / $3), "<= 20 min", verdict($2 <= 20)) }
' "$rows"
