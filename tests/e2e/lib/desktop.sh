# Drives the program's window from outside as a user would, for end-to-end scripts, sourced
# after wait.sh. Only real input reaches the program: pointer moves, clicks, wheel turns and
# key presses through xdotool (XTEST). Where to click comes from the component map that the
# program writes beside its snapshots; SIGUSR1 makes it write a fresh one ("--snapshot=").
#
# The script sets:
#   watched    the program's process id (wait.sh)
#   shots      the program's --snapshot= folder
#   pictures   where picture() puts its screenshots
# and may define fail() anew after sourcing.
here_desktop=$(dirname "${BASH_SOURCE[0]}")
window_map () { python3 "$here_desktop/window-map.py" "$@"; }

step_number=0
step_name="start"
picture_number=0

# step NAME: the journey's next step; a failure from here on names it.
step () {
    step_number=$((step_number + 1))
    step_name=$1
    echo "== step $step_number ($SECONDS s): $step_name"
}

# fail REASON: ends the journey, naming the step.
fail () {
    echo "journey step $step_number ($step_name) failed: $1" >&2
    exit 1
}

# await WHAT SECONDS COMMAND...: runs the command every tenth of a second until it succeeds.
await () {
    local what=$1 tenths=$(( $2 * 10 )); shift 2
    for _ in $(seq 1 "$tenths"); do
        "$@" && return 0
        sleep 0.1
    done
    fail "waited in vain for $what"
}

program_exited () { ! kill -0 "$watched" 2>/dev/null; }
program_running () { kill -0 "$watched" 2>/dev/null || fail "the program exited"; }

# start_window_manager FOLDER: a small window manager, so that the window can be closed as on
# a desktop: Alt+F4 asks it to close the window under the pointer.
wm_pid=""
wm_folder=""
start_window_manager () {
    wm_folder=$1
    command -v twm > /dev/null || fail "no window manager (twm): run scripts/bootstrap.sh"
    # The X server's own "fixed" font, since no font package may be there.
    cat > "$1/twmrc" <<'TWM'
NoDefaults
NoTitle
BorderWidth 0
UsePPosition "on"
RandomPlacement
TitleFont "fixed"
ResizeFont "fixed"
MenuFont "fixed"
IconFont "fixed"
IconManagerFont "fixed"
"F4" = m : window : f.delete
TWM
    LC_ALL=C twm -f "$1/twmrc" > "$1/twm.log" 2>&1 &
    wm_pid=$!
    # A window offers to be closed only when the desktop's names for that exist as it opens,
    # so the manager must be up first.
    await "the window manager to start" 10 window_manager_ready
}
window_manager_ready () {
    kill -0 "$wm_pid" 2>/dev/null || { cat "$wm_folder/twm.log" 2>/dev/null; fail "the window manager did not start"; }
    xdotool search --name "TWM Icon Manager" > /dev/null 2>&1
}

stop_window_manager () {
    [ -n "$wm_pid" ] && kill "$wm_pid" 2>/dev/null || true
}

# fresh_map: asks the running program for a new component map and waits for it.
fresh_map () {
    program_running
    rm -f "$shots/components.json"
    kill -USR1 "$watched"
    for _ in $(seq 1 200); do
        [ -s "$shots/components.json" ] && return 0
        program_running
        sleep 0.05
    done
    fail "the program wrote no component map"
}

# settled_map: fresh maps until two in a row have the same layout, so no animation is still
# moving things.
settled_map () {
    local previous="" current
    for _ in $(seq 1 40); do
        fresh_map
        current=$(window_map layout "$shots/components.json")
        [ "$current" = "$previous" ] && return 0
        previous=$current
    done
    fail "the window kept changing"
}

# shows AREA KIND NAME [IN]: the last map lists that item.
shows () { window_map has "$shots/components.json" "$@"; }

# expect AREA KIND NAME [IN] / expect_no ...: the settled window shows it, or does not.
expect () {
    shows "$@" || { window_map names "$shots/components.json" >&2; fail "the window shows no $2 '$3'${4:+ in $4}"; }
}
expect_no () {
    ! shows "$@" || fail "the window still shows the $2 '$3'${4:+ in $4}"
}

# page_is NAME / panel_shows SLUG: the settled window shows that page, or the product panel of
# that product ("" for none), for await.
page_is () { settled_map; [ "$(window_map page "$shots/components.json")" = "$1" ]; }
panel_shows () { settled_map; [ "$(window_map panel "$shots/components.json")" = "$1" ]; }

# await_shown SECONDS AREA KIND NAME [IN]: settled maps until the item shows.
await_shown () {
    local tenths=$(( $1 * 2 )); shift
    for _ in $(seq 1 "$tenths"); do
        settled_map
        shows "$@" && return 0
        sleep 0.3
    done
    window_map names "$shots/components.json" >&2
    fail "the window never showed the $2 '$3'${4:+ in $4}"
}

# press_at X Y: the pointer moves there and the button goes down, and up again once the
# window has felt it go down; the click ends when the window has felt it go up. JUCE loses a
# click whose press and release both arrive while its message thread is busy (a page being
# built, a loaded machine), never one still held.
press_at () {
    move_to "$1" "$2"
    xdotool mousedown 1
    await "the window to feel the mouse button go down" 10 button_felt down
    xdotool mouseup 1
    await "the window to feel the mouse button go up" 10 button_felt up
}

# button_felt down|up: the window's map says so. If not, the pointer stirs by a pixel and
# back, as a resting hand does: an input event that Xlib read in passing while the window
# asked the X server something waits in its queue until the next event from the server.
button_felt () {
    fresh_map
    [ "$(window_map button "$shots/components.json")" = "$1" ] && return 0
    xdotool mousemove_relative -- 1 0 mousemove_relative -- -1 0
    return 1
}

# move_to X Y: the pointer moves there; "--sync" waits for the move, and would wait in vain
# for a pointer that is there already.
move_to () {
    local here
    here=$(xdotool getmouselocation | sed -n 's/^x:\([0-9]*\) y:\([0-9]*\) .*/\1 \2/p')
    [ "$here" = "$1 $2" ] || xdotool mousemove --sync "$1" "$2"
}

# click AREA KIND NAME [IN]: moves the pointer to the item of the last map and clicks it.
click () {
    local x y
    read -r x y < <(window_map find "$shots/components.json" "$@") \
        || { window_map names "$shots/components.json" >&2; fail "nothing to click: no $2 '$3'${4:+ in $4}"; }
    press_at "$x" "$y"
}

# click_top AREA KIND NAME [IN]: clicks near the top of the item, away from its buttons.
click_top () {
    local x y width height
    read -r x y width height < <(window_map rect "$shots/components.json" "$@") \
        || { window_map names "$shots/components.json" >&2; fail "nothing to click: no $2 '$3'${4:+ in $4}"; }
    click_at $((x + width / 2)) $((y + (height < 60 ? height / 2 : 30)))
}

# click_at X Y: a click at a point of the main component (its own coordinates).
click_at () {
    local width height left top
    read -r width height left top < <(window_map screen "$shots/components.json")
    press_at $((left + $1)) $((top + $2))
}

# point_at_window: the pointer rests in the middle of the window (wheel turns and key
# presses go to what is under it).
point_at_window () {
    local width height left top
    read -r width height left top < <(window_map screen "$shots/components.json")
    move_to $((left + width / 2)) $((top + height / 2 + 60))
}

# scroll_to AREA KIND NAME [IN]: turns the wheel over the page until the item is in sight,
# at least 30 px of it.
scroll_to () {
    local x y width height
    for _ in $(seq 1 15); do
        settled_map
        if read -r x y width height < <(window_map rect "$shots/components.json" "$@"); then
            [ "$height" -ge 30 ] && return 0
        fi
        point_at_window
        xdotool click --repeat 3 5
    done
    fail "scrolled in vain for the $2 '$3'${4:+ in $4}"
}

# picture NAME: a screenshot of the window and whatever lies over it (alerts, the inbox),
# taken from the X server, as NN-NAME.png in $pictures.
picture () {
    local width height left top file
    read -r width height left top < <(window_map screen "$shots/components.json")
    picture_number=$((picture_number + 1))
    file=$(printf '%s/%02d-%s.png' "$pictures" "$picture_number" "$1")
    import -window root -crop "${width}x${height}+${left}+${top}" +repage "$file" \
        || fail "no screenshot for $file"
    last_picture=$file
}

# pixel FILE X Y: "R G B" of one pixel of a picture.
pixel () {
    convert "$1" -crop "1x1+$2+$3" -depth 8 txt:- | sed -n 's/.*(\([0-9]*\),\([0-9]*\),\([0-9]*\).*/\1 \2 \3/p' | head -n 1
}
