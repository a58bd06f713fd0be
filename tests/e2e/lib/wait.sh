# Bounded waits for end-to-end scripts, sourced. Each fails with what it waited for; both
# stop early when the watched program ($watched, a process id) has exited.
watched=""

# wait_for_log TEXT LOG_FOLDER [SECONDS]: a line of the program's log holds TEXT.
wait_for_log () {
    local text=$1 logs=$2 tenths=$(( ${3:-30} * 10 ))
    for _ in $(seq 1 "$tenths"); do
        grep -qF -- "$text" "$logs"/velm*.log 2>/dev/null && return 0
        [ -n "$watched" ] && ! kill -0 "$watched" 2>/dev/null && { echo "the program exited"; break; }
        sleep 0.1
    done
    echo "no log line with: $text"; cat "$logs"/velm*.log 2>/dev/null || true
    return 1
}

# wait_for_file FILE [SECONDS]: the file exists.
wait_for_file () {
    local file=$1 tenths=$(( ${2:-30} * 10 ))
    for _ in $(seq 1 "$tenths"); do
        [ -e "$file" ] && return 0
        [ -n "$watched" ] && ! kill -0 "$watched" 2>/dev/null && { echo "the program exited"; break; }
        sleep 0.1
    done
    echo "no file: $file"
    return 1
}

# png_size FILE: "WIDTH HEIGHT" of a PNG picture; fails for anything else.
png_size () {
    python3 - "$1" <<'PY'
import struct, sys
data = open(sys.argv[1], "rb").read(24)
if data[:8] != b"\x89PNG\r\n\x1a\n" or data[12:16] != b"IHDR":
    sys.exit("not a PNG picture: " + sys.argv[1])
print(*struct.unpack(">II", data[16:24]))
PY
}
