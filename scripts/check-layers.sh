#!/usr/bin/env bash
# Fails when a folder of the program includes a folder above it.
#   scripts/check-layers.sh [ROOT]     ROOT defaults to the checkout
# Every `#include "folder/..."` of the program's own sources is judged by the table below.
set -euo pipefail

# The folders, bottom to top. Folders on one line share a level and may not include each other.
# A deeper folder ("ui/look") is matched before its parent.
layers=(
    "platform crypto"
    "site"
    "storage"
    "net"
    "model"
    "installs artwork"
    "state"
    "update"
    "ui/look"
    "ui/widgets ui/dialogs"
    "ui/cards"
    "ui/library ui/panel ui/downloads ui/beta ui/settings ui/admin"
    "ui/main"
    "app"
)

root=${1:-$(cd "$(dirname "$0")/.." && pwd)}
cd "$root"

declare -A level
for i in "${!layers[@]}"; do
    for folder in ${layers[$i]}; do
        level[$folder]=$i
    done
done

# The table's folder a path lies in: its longest leading folder path that the table names.
folder_of () {
    local path=$1 best="" candidate
    for candidate in "${!level[@]}"; do
        if [[ $path == "$candidate"/* && ${#candidate} -gt ${#best} ]]; then
            best=$candidate
        fi
    done
    printf '%s' "$best"
}

tops=()
for folder in "${!level[@]}"; do
    tops+=("${folder%%/*}")
done
mapfile -t tops < <(printf '%s\n' "${tops[@]}" | sort -u)

failures=0
while IFS= read -r file; do
    from=$(folder_of "$file")
    if [[ -z $from ]]; then
        echo "$file: lies in no folder of the layer table in scripts/check-layers.sh"
        failures=$((failures + 1))
        continue
    fi
    while IFS=: read -r line text; do
        included=${text#*\"}
        included=${included%%\"*}
        to=$(folder_of "$included")
        [[ -n $to && $to != "$from" ]] || continue
        if (( level[$to] >= level[$from] )); then
            echo "$file:$line: $from/ includes $included, which is not below it"
            failures=$((failures + 1))
        fi
    done < <(grep -nE '^[[:space:]]*#[[:space:]]*include[[:space:]]*"[^"]+/' "$file" || true)
done < <(for top in "${tops[@]}"; do
             [[ -d $top ]] && find "$top" -type f \( -name '*.h' -o -name '*.cpp' \)
         done | sort)

if (( failures > 0 )); then
    echo "check-layers: $failures include(s) against the order of folders"
    exit 1
fi
echo "check-layers: every include points down"
