#!/usr/bin/env bash
# Builds the Debian package from a build tree and checks it: lintian finds no error, it holds
# the program, the desktop file, the icons and the licence, names the libraries the program
# loads, and its desktop file alone makes it the handler of orvo-velm:// links once the
# package manager's desktop trigger has run.
#   deb-package.sh BUILD_DIR
set -euo pipefail
build=$(realpath "$1")
source "$(dirname "$0")/lib.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT

(cd "$build" && cpack -G DEB -B "$work" > "$work/cpack.log" 2>&1) || { cat "$work/cpack.log"; fail "cpack failed"; }
deb=$(ls "$work"/orvo-velm_*_amd64.deb)

lintian --fail-on error "$deb" || fail "lintian reports errors"

control=$(dpkg-deb --field "$deb")
depends=$(dpkg-deb --field "$deb" Depends)
echo "$control" | grep -qx 'Package: orvo-velm' || fail "package name"
# Found by dpkg-shlibdeps, and opened at run time by the framework or started by the program.
for package in libc6 libcurl4 libssl3 libpng16-16 libfreetype6 libx11-6 libxrandr2 xdg-utils desktop-file-utils; do
    echo "$depends" | tr ',' '\n' | grep -qE "^ *$package( |$)" || fail "Depends lacks $package: $depends"
done

root=$work/root
dpkg-deb -x "$deb" "$root"
[ -x "$root/usr/bin/orvo-velm" ] || fail "no program in /usr/bin"
check_desktop_files "$root/usr/share"
[ -f "$root/usr/share/doc/orvo-velm/changelog.gz" ] || fail "no change log"
[ -z "$(find "$root" -name mimeinfo.cache -o -name icon-theme.cache)" ] || fail "the package carries a cache of this machine"

# desktop-file-utils watches /usr/share/applications and rebuilds the handler cache when a
# package puts a file there; do what its trigger does, then ask as a browser would.
dpkg-query --control-show desktop-file-utils triggers 2>/dev/null | grep -qE '^interest(-noawait)? /usr/share/applications$' \
    || fail "desktop-file-utils does not watch /usr/share/applications"
update-desktop-database "$root/usr/share/applications"
mkdir -p "$work/home"
handler=$(env -u XDG_CURRENT_DESKTOP -u DESKTOP_SESSION HOME="$work/home" XDG_CONFIG_HOME="$work/home/.config" \
              XDG_CONFIG_DIRS="$work/none" XDG_DATA_HOME="$work/home/.local/share" XDG_DATA_DIRS="$root/usr/share" \
              xdg-mime query default x-scheme-handler/orvo-velm)
[ "$handler" = orvo-velm.desktop ] || fail "orvo-velm:// links go to '$handler'"
echo "package checked: $(basename "$deb")"
