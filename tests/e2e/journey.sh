#!/usr/bin/env bash
# A user's whole journey through the real program against the local store, in a fresh home,
# driven only by pointer moves, clicks, wheel turns and key presses. Every step is checked
# from outside: the program's log, the store's request log, files on disk and the component
# map the program writes beside its snapshots. A screenshot of every step goes to
# BUILD/journey/NN-step.png, for a person to page through what the user saw.
#   journey.sh PROGRAM STORE      under a display (tests/e2e/lib/with-xvfb.sh makes one)
# VELM_STORE_KEYS names the folder of the store's keys that the program's build trusts
# (default: BUILD/store-state).
set -euo pipefail
client=$(realpath "$1")
store=$(realpath "$2")
here=$(dirname "$0")
source "$here/lib/wait.sh"
source "$here/lib/store.sh"
source "$here/lib/desktop.sh"
build=$(dirname "$client")
keys=${VELM_STORE_KEYS:-$build/store-state}
pictures="$build/journey"
home=$(mktemp -d)
shots="$home/shots"

finish () {
    local status=$?
    if [ "$status" -ne 0 ] && [ -n "$watched" ] && [ -s "$shots/components.json" ]; then
        picture "failed-at-step-$step_number" 2>/dev/null || true
    fi
    [ -z "$watched" ] || kill "$watched" 2>/dev/null || true
    stop_store
    stop_window_manager
    wait 2>/dev/null || true
    if [ "$status" -ne 0 ]; then
        echo "journey stopped at step $step_number ($step_name); pictures so far in $pictures"
        echo "--- the program's last log"; cat "$run_log" 2>/dev/null | tail -n 40 || true
        echo "--- the store's last requests"; tail -n 20 "$home/requests.log" 2>/dev/null || true
    fi
    rm -rf "$home"
}
run_log=""
trap finish EXIT

export HOME="$home" XDG_DATA_HOME="$home/.local/share" XDG_CONFIG_HOME="$home/.config" XDG_RUNTIME_DIR="$home/run"
mkdir -p "$XDG_RUNTIME_DIR" && chmod 700 "$XDG_RUNTIME_DIR"
data="$XDG_DATA_HOME/Orvonic/Orvo Velm"
logs="$data/Logs"
requests="$home/requests.log"

rm -rf "$pictures"
mkdir -p "$pictures"

# The stand-in browser signs in through the program's own loopback receiver.
export PATH="$(realpath "$here/lib/browser"):$PATH"
export VELM_BROWSER_LOG="$home/browser.log" VELM_STORE_CA="$keys/ca.pem" VELM_STORE_ORIGIN="https://localhost:8443"
: > "$VELM_BROWSER_LOG"

# The store works in a folder of its own, with the keys the build trusts.
[ -s "$keys/ca.pem" ] || fail "no store keys in $keys"
mkdir -p "$home/store"
cp "$keys"/ca.pem "$keys"/ca.key "$keys"/server.pem "$keys"/server.key "$keys"/update.key "$home/store"/
start_store "$store" "$home" --home "$home/store" --test-controls --request-log "$requests"
start_window_manager "$home"

control () {
    curl -sS --fail-with-body --cacert "$VELM_STORE_CA" -X POST "$VELM_STORE_ORIGIN/test-control/$1" -d "$2" > /dev/null \
        || fail "the store refused the control $1 $2"
}

# Lines of the store's request log from line $1 on that match the pattern.
requested_since () { tail -n "+$1" "$requests" | grep -qE -- "$2"; }
request_count () { wc -l < "$requests"; }

# The log of the program's current run, and waits for its lines.
await_log () {
    local text=$1 tenths=$(( ${2:-30} * 10 ))
    for _ in $(seq 1 "$tenths"); do
        grep -qF -- "$text" "$run_log" && return 0
        program_running
        sleep 0.1
    done
    fail "no log line with: $text"
}

start_program () {
    local earlier
    earlier=$(ls "$logs" 2>/dev/null || true)
    rm -rf "$shots"
    "$client" "--snapshot=$shots" > "$home/program.out" 2>&1 &
    watched=$!
    for _ in $(seq 1 300); do
        run_log=$(ls -t "$logs"/velm*.log 2>/dev/null | head -n 1 || true)
        [ -n "$run_log" ] && ! grep -qxF -- "$(basename "$run_log")" <<< "$earlier" && break
        run_log=""
        program_running
        sleep 0.1
    done
    [ -n "$run_log" ] || fail "the program started no log of its own"
    await_log "snapshots: SIGUSR1 writes the component map again into $shots"
}

# Eight seconds after start the program offers the store's release of itself; the user says
# "Later" for now. Nothing else is touched before, so the offer never lands between clicks;
# nor until the snapshot that "--snapshot=" writes 16 s after start is done.
decline_update_offer () {
    await_shown 30 dialog button "Later" "Update Orvo Velm"
    expect dialog button "Install and restart" "Update Orvo Velm"
    picture update-offer
    click dialog button "Later" "Update Orvo Velm"
    await "the offer to close" 10 offer_closed
    await_log "snapshots: written into $shots"
}
offer_closed () { settled_map; ! shows dialog button "Later" "Update Orvo Velm"; }

# Between 9:00 and 21:00 the first refresh of the day brings the campaign's daily notice.
acknowledge_daily_notice () {
    settled_map
    if shows dialog button OK "Velm Mod is coming"; then
        picture daily-notice
        click dialog button OK "Velm Mod is coming"
        await "the notice to close" 10 notice_closed
    fi
}
notice_closed () { settled_map; ! shows dialog button OK "Velm Mod is coming"; }

quit_with_keys () {
    point_at_window
    xdotool key alt+F4
}

await_exit () {
    await "the program to quit" "$1" program_exited
    wait "$watched" || fail "the program quit with status $?"
    watched=""
}

plugin_version () {
    grep -a -o '"version":"[0-9.]*"' "$HOME/.vst3/$1.vst3/Contents/x86_64-linux/$1.so" 2>/dev/null | head -n 1
}
uninstall_entry () { echo "$XDG_DATA_HOME/Orvonic/uninstall/com.orvonic.$1_is1.json"; }
has_version () { [ "$(plugin_version "$1")" = "\"version\":\"$2.0\"" ]; }
is_gone () { [ ! -e "$HOME/.vst3/$1.vst3" ] && [ ! -e "$(uninstall_entry "$2")" ]; }

expect_installed () {
    local name=$1 slug=$2 version=$3
    has_version "$name" "$version" || fail "$name: the plug-in on disk reads $(plugin_version "$name"), not $version"
    grep -qF "\"DisplayVersion\":\"$version\"" "$(uninstall_entry "$slug")" 2>/dev/null \
        || fail "$name: no uninstall entry for $version"
}

prompt_closed () { settled_map; ! shows dialog button "Keep going" "Quit Orvo Velm?"; }

inbox_open () { settled_map; shows inbox popup Messages; }
inbox_closed () { settled_map; ! shows inbox popup Messages; }

# "Sign out" is the link at the foot of the account card, the settings page's first column.
# The card has no name in the map; its place follows from the page's layout at the window's
# width: the card of the page is centred, 28 px down, the account card 26 px inside it and
# 514 px tall, its link row 487 px down from its top and its text from 13 px in.
click_sign_out () {
    local x y width height page_top card_width
    read -r x y width height < <(window_map rect "$shots/components.json" header tab Settings)
    page_top=$((y - 14 + 64))
    read -r width height _ _ < <(window_map screen "$shots/components.json")
    card_width=$(( width - 64 < 1120 ? width - 64 : 1120 ))
    click_at $(( (width - card_width) / 2 + 26 + 30 )) $(( page_top + 28 + 26 + 487 ))
}

secrets_left () { ls "$data/secrets" 2>/dev/null | grep -v '^key$' || true; }
no_secrets_left () { [ -z "$(secrets_left)" ]; }

# The badge of the inbox bell sits at the bell's top right, amber while messages are unread:
# a point of it right of its number, 9 px above the bell's middle.
badge_colour () {
    local x y width height
    read -r x y width height < <(window_map rect "$shots/components.json" header control Messages)
    pixel "$1" $((x + width / 2 + 14)) $((y + height / 2 - 9))
}
is_amber () { local r g b; read -r r g b <<< "$1"; [ "$r" -gt 200 ] && [ "$b" -lt 140 ] && [ $((r - b)) -gt 100 ]; }

#==============================================================================
# First run: a new user.
start_program

step "start signed out: the library lists the free products"
decline_update_offer
acknowledge_daily_notice
await_shown 20 page tile velm-drift
expect header button "Sign in"
expect page row "Velm Drift"
expect page button Install "Velm Drift"
expect page button "Sign in to install" "Velm Tape"
expect_no header tab Beta
requested_since 1 "^GET /wp-json/orvo/v1/velm/manifest\?include=coming_soon&platform=linux$" \
    || fail "the program never asked the store for its catalogue"
! requested_since 1 "/library|/me$" || fail "signed out, the program asked for an account's library"
picture library-signed-out

step "install a free public product from its tile"
scroll_to page button Install velm-drift
picture free-tile
control throttle '{"bytes_per_second": 40}'
mark=$(request_count)
click page button Install velm-drift
await "the store to send Velm Drift's installer" 20 requested_since "$mark" "^GET /wp-json/orvo/v1/velm/file\?item=velm-drift-linux&"

step "the downloads page shows it running"
settled_map
click header tab Downloads
await_shown 10 page button Pause
expect page button Cancel
[ -e "$data/Downloads/VelmDrift-1.0.3-Linux.run.part" ] || fail "no partial installer while it downloads"
picture downloads-running

step "the downloads page shows it finished"
control throttle '{"bytes_per_second": 0}'
await_log "download 1: installer exited 0, installed" 60
await_shown 10 page button "Clear finished"
expect_no page button Pause
picture downloads-finished

step "the plug-in bundle is on disk with its version"
expect_installed "Velm Drift" velm-drift 1.0.3
[ ! -e "$data/Downloads/VelmDrift-1.0.3-Linux.run" ] || fail "the installer was kept though keep-installers is off"

step "the product panel reads installed"
click header tab Library
scroll_to page tile velm-drift
click_top page tile velm-drift
await "the panel of Velm Drift" 10 panel_shows velm-drift
expect panel button Uninstall
expect panel button Reinstall
expect_no panel button Install
picture panel-installed
click panel button Close
await "the panel to close" 10 panel_shows ""

step "sign in from the header: the browser comes back to the program"
settled_map
click header button "Sign in"
await "the stand-in browser to be sent to the sign-in page" 20 grep -q "^open $VELM_STORE_ORIGIN/orvo-velm/authorize/?" "$VELM_BROWSER_LOG"
await "the loopback receiver's answer" 20 grep -qx "receiver answered: You are signed in" "$VELM_BROWSER_LOG"
await_log "sign-in: done"

step "signed in: welcome back, the owned products and the Beta tab"
acknowledge_daily_notice
# The library's tab brings the page back to its top, where the greeting is.
click header tab Library
await_shown 20 page button "Check for updates"
expect header control Account
expect header tab Beta
expect page row "Velm Verb"
expect page row "Velm Keys"
expect_no header button "Sign in"
requested_since 1 "^POST /wp-json/orvo/v1/velm/token$" || fail "no code was exchanged at /token"
requested_since 1 "^GET /wp-json/orvo/v1/velm/library\?include=subscription$" || fail "no library was fetched"
[ -n "$(secrets_left)" ] || fail "no secrets were stored"
picture signed-in
click header tab Beta
await "the beta page" 10 page_is beta
expect page tile velm-lab
picture beta-page
click header tab Library
await "the library page" 10 page_is library

step "install an owned product"
expect page button Install "Velm Verb"
click page button Install "Velm Verb"
await_log "download 2: installer exited 0, installed" 60
expect_installed "Velm Verb" velm-verb 1.4.2
await_shown 10 page row "Velm Verb"
expect_no page button Install "Velm Verb"
picture owned-installed

step "the store publishes a newer build; the program offers the update"
control publish '{"slug": "velm-verb", "version": "1.4.3"}'
mark=$(request_count)
click page button "Check for updates"
await "a refresh of the catalogue" 20 requested_since "$mark" "^GET /wp-json/orvo/v1/velm/manifest\?"
acknowledge_daily_notice
await_shown 20 page button Update "Velm Verb"
picture update-ready

step "the update installs"
click page button Update "Velm Verb"
await_log "download 3: installer exited 0, installed" 60
expect_installed "Velm Verb" velm-verb 1.4.3
await_shown 10 page row "Velm Verb"
expect_no page button Update "Velm Verb"
picture updated

step "uninstall from the panel: the bundle and its uninstall entry are gone"
click page row "Velm Verb"
await "the panel of Velm Verb" 10 panel_shows velm-verb
expect panel button Uninstall
picture panel-before-uninstall
click panel button Uninstall
await "the uninstaller to remove Velm Verb" 30 is_gone "Velm Verb" velm-verb
settled_map
picture panel-after-uninstall
click panel button Close
await "the panel to close" 10 panel_shows ""

step "after a refresh the library offers the uninstalled product again"
mark=$(request_count)
click page button "Check for updates"
await "a refresh of the catalogue" 20 requested_since "$mark" "^GET /wp-json/orvo/v1/velm/manifest\?"
acknowledge_daily_notice
await_shown 20 page button Install "Velm Verb"
picture uninstalled

step "open the inbox from the bell: the badge clears"
picture before-inbox
is_amber "$(badge_colour "$last_picture")" || fail "the bell shows no unread badge"
click header control Messages
await "the messages to be marked read" 10 grep -q '"acct-welcome"' "$data/marketing.json"
await "the inbox to open" 10 inbox_open
picture inbox-open
xdotool key Escape
await "the inbox to close" 10 inbox_closed
settled_map
picture inbox-read
! is_amber "$(badge_colour "$last_picture")" || fail "the bell still shows its unread badge"

step "change a setting"
click header tab Settings
await "the settings page" 10 page_is settings
[ "$(window_map toggle "$shots/components.json" "Keep installers")" = off ] || fail "keep installers starts on"
click page toggle "Keep installers"
await "the setting in settings.json" 10 grep -qE '"keep_installers": *true' "$data/settings.json"
settled_map
[ "$(window_map toggle "$shots/components.json" "Keep installers")" = on ] || fail "the switch did not turn on"
picture setting-changed

step "quit: nothing runs, so the program quits at once"
quit_with_keys
await_exit 20

#==============================================================================
# Second run: the same home.
start_program

step "start again: the setting held"
decline_update_offer
acknowledge_daily_notice
expect header control Account
click header tab Settings
await "the settings page" 10 page_is settings
[ "$(window_map toggle "$shots/components.json" "Keep installers")" = on ] || fail "keep installers is off again"
picture setting-held

step "a quit while a download runs asks first"
click header tab Library
await "the library page" 10 page_is library
await_shown 20 page button Install "Velm Tape"
control throttle '{"bytes_per_second": 40}'
mark=$(request_count)
click page button Install "Velm Tape"
await "the store to send Velm Tape's installer" 20 requested_since "$mark" "^GET /wp-json/orvo/v1/velm/file\?item=velm-tape-linux&"
settled_map
quit_with_keys
await_shown 10 dialog button "Keep going" "Quit Orvo Velm?"
expect dialog button "Quit anyway" "Quit Orvo Velm?"
picture quit-prompt

step "\"Keep going\" keeps it running"
click dialog button "Keep going" "Quit Orvo Velm?"
await "the prompt to close" 10 prompt_closed
program_running
click header tab Downloads
await_shown 10 page button Pause
[ -e "$data/Downloads/VelmTape-2.1.0-Linux.run.part" ] || fail "the download stopped"
picture kept-running
control throttle '{"bytes_per_second": 0}'
await_log "download 1: installer exited 0, installed" 60
expect_installed "Velm Tape" velm-tape 2.1.0
[ -e "$data/Downloads/VelmTape-2.1.0-Linux.run" ] || fail "keep installers is on, yet the installer is gone"
await_shown 10 page button "Clear finished"
picture kept-running-finished

step "sign out: the library is signed out and the secrets are gone"
click header tab Settings
await "the settings page" 10 page_is settings
mark=$(request_count)
click_sign_out
await "the session to be revoked" 20 requested_since "$mark" "^POST /wp-json/orvo/v1/velm/revoke$"
await "the secrets to be removed" 20 no_secrets_left
await_shown 10 header button "Sign in"
click header tab Library
await "the library page" 10 page_is library
await_shown 10 page button "Sign in"
expect page row "Velm Drift"
expect_no page row "Velm Verb"
expect_no header tab Beta
picture signed-out

step "the self-update offer installs the store's release and the program asks to quit"
click header tab Settings
await "the settings page" 10 page_is settings
click page button "Check now"
await_shown 20 dialog button "Install and restart" "Update Orvo Velm"
picture update-offer-again
click dialog button "Install and restart" "Update Orvo Velm"
await_log "Update: downloading 0.3.0"
await_log "Update: installer started for 0.3.0, quitting"
await_exit 30
record="$XDG_DATA_HOME/Orvonic/demo-update-arguments.txt"
[ -s "$record" ] || fail "the update installer never ran"
[ "$(tr '\n' ' ' < "$record")" = "/SILENT /SUPPRESSMSGBOXES /NORESTART /CLOSEAPPLICATIONS " ] \
    || fail "the update installer was started with: $(cat "$record")"
[ -s "$data/Cache/Updates/Orvo-Velm-0.3.0-Linux.run" ] || fail "the verified update is not kept"

echo "journey done in $SECONDS s: $picture_number pictures in $pictures"
