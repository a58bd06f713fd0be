#!/usr/bin/env bash
# `cmake --install` puts the program, its desktop file, icons and licence in place and
# registers the orvo-velm:// link handler where it should: for the user with a prefix in
# the home folder, in the prefix's own cache otherwise, nowhere for a staged install; and a
# machine without the desktop tools still installs.
#   install-prefix.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
cmake_program=$(command -v cmake)

# A fresh home for each case, with no desktop session that would change how xdg-mime works.
new_home () {
    home=$work/$1
    mkdir -p "$home"
    export HOME=$home XDG_CONFIG_HOME=$home/.config XDG_DATA_HOME=$home/.local/share XDG_CONFIG_DIRS=$work/none
    unset XDG_CURRENT_DESKTOP DESKTOP_SESSION XDG_DATA_DIRS
}

install_into () {
    "$cmake_program" --install "$build" --prefix "$1" > "$work/install.log" 2>&1 \
        || { cat "$work/install.log"; fail "cmake --install into $1 failed"; }
}

user_default () {
    sed -n '/^\[Default Applications\]/,/^\[/p' "$XDG_CONFIG_HOME/mimeapps.list" 2>/dev/null \
        | sed -n 's|^x-scheme-handler/orvo-velm=||p'
}

echo "== a prefix in the home folder registers the handler for this user"
new_home user
install_into "$HOME/.local"
[ -x "$HOME/.local/bin/orvo-velm" ] || fail "no program in the user's bin folder"
check_desktop_files "$HOME/.local/share"
[ "$(user_default)" = orvo-velm.desktop ] || fail "mimeapps.list does not name the handler"
[ "$(xdg-mime query default x-scheme-handler/orvo-velm)" = orvo-velm.desktop ] || fail "xdg-mime does not find the handler"

echo "== a prefix outside the home folder registers it in the prefix's cache, for every user"
new_home system-user
install_into "$work/system"
check_desktop_files "$work/system/share"
grep -qx 'x-scheme-handler/orvo-velm=orvo-velm.desktop;' "$work/system/share/applications/mimeinfo.cache" \
    || fail "the prefix's cache does not name the handler"
[ ! -e "$XDG_CONFIG_HOME/mimeapps.list" ] || fail "a system install changed the user's choices"
[ "$(XDG_DATA_DIRS=$work/system/share xdg-mime query default x-scheme-handler/orvo-velm)" = orvo-velm.desktop ] \
    || fail "xdg-mime does not find the system handler"

echo "== a staged install registers nothing"
new_home staged
DESTDIR=$work/stage install_into /usr
check_desktop_files "$work/stage/usr/share"
[ -z "$(find "$work/stage" -name mimeinfo.cache -o -name icon-theme.cache)" ] || fail "a staged install made a cache"
[ ! -e "$XDG_CONFIG_HOME/mimeapps.list" ] || fail "a staged install changed the user's choices"

echo "== without the desktop tools the install still succeeds"
new_home bare
mkdir -p "$work/bare-bin"
ln -s "$cmake_program" "$work/bare-bin/cmake"
PATH=$work/bare-bin install_into "$HOME/.local"
check_desktop_files "$HOME/.local/share"
grep -q "skipped, xdg-mime is not installed" "$work/install.log" || { cat "$work/install.log"; fail "no word about the missing tool"; }
echo "install checked"
