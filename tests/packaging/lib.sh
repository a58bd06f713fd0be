# Shared checks of the packaging scripts' tests.

fail () { echo "FAIL: $*"; exit 1; }

# The width and height a PNG file declares in its header, as "WxH".
png_size () {
    [ "$(head -c 8 "$1" | od -An -tx1 | tr -d ' \n')" = 89504e470d0a1a0a ] || { echo "not-a-png"; return; }
    local w h
    w=$(od -An -tu4 --endian=big -j 16 -N 4 "$1" | tr -d ' ')
    h=$(od -An -tu4 --endian=big -j 20 -N 4 "$1" | tr -d ' ')
    echo "${w}x${h}"
}

# Checks the program's files below one installed share folder ("<prefix>/share").
check_desktop_files () {
    local share=$1 desktop=$1/applications/orvo-velm.desktop
    [ -f "$desktop" ] || fail "no desktop file in $share/applications"
    grep -qx 'Exec=orvo-velm %u' "$desktop" || fail "the desktop file does not pass the link to the program"
    grep -qx 'MimeType=x-scheme-handler/orvo-velm;' "$desktop" || fail "the desktop file does not claim orvo-velm:// links"
    grep -qx 'Icon=orvo-velm' "$desktop" || fail "the desktop file names no icon"
    if command -v desktop-file-validate > /dev/null; then
        desktop-file-validate "$desktop" || fail "the desktop file is not valid"
    fi
    for size in 16 22 24 32 48 64 128 256 512; do
        local icon=$share/icons/hicolor/${size}x${size}/apps/orvo-velm.png
        [ -f "$icon" ] || fail "no ${size} px icon"
        [ "$(png_size "$icon")" = "${size}x${size}" ] || fail "the ${size} px icon is $(png_size "$icon")"
    done
    grep -q '^Format: https://www.debian.org/doc/packaging-manuals/copyright-format/1.0/' \
        "$share/doc/orvo-velm/copyright" || fail "no copyright file in Debian's format"
}
