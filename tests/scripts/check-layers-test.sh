#!/usr/bin/env bash
# The layer check passes on a tree whose includes point down and fails, naming the file and
# line, when an include points up, sideways within a level, or a file lies outside the table.
set -euo pipefail
check=$(cd "$(dirname "$0")/../.." && pwd)/scripts/check-layers.sh
tree=$(mktemp -d)
trap 'rm -rf "$tree"' EXIT

plant () { mkdir -p "$tree/$(dirname "$1")"; printf '%s\n' "${@:2}" > "$tree/$1"; }
expect () {
    local want=$1 pattern=$2 out status=0
    out=$("$check" "$tree" 2>&1) || status=$?
    if [[ $want == pass && $status -ne 0 ]] || [[ $want == fail && $status -eq 0 ]]; then
        echo "expected $want, got status $status:"; echo "$out"; exit 1
    fi
    if [[ -n $pattern ]] && ! grep -qF -- "$pattern" <<< "$out"; then
        echo "expected the report to name '$pattern':"; echo "$out"; exit 1
    fi
}

plant platform/Files.h '#pragma once' '#include <unistd.h>'
plant state/AppState.h '#pragma once' '#include "model/Manifest.h"' '#include "platform/Files.h"'
plant ui/main/MainComponent.cpp '#include "ui/main/MainComponent.h"' '#include "ui/look/Palette.h"' '#include "state/AppState.h"'
plant app/Main.cpp '#include "ui/main/MainComponent.h"'
expect pass ""

plant model/Manifest.h '#pragma once' '' '#include "state/Connectivity.h"'
expect fail "model/Manifest.h:3: model/ includes state/Connectivity.h"
rm "$tree/model/Manifest.h"

plant installs/Detection.cpp '#include "artwork/ImageCache.h"'
expect fail "installs/Detection.cpp:1: installs/ includes artwork/ImageCache.h"
rm "$tree/installs/Detection.cpp"

plant ui/look/Fonts.cpp '  #  include "ui/widgets/Label.h"'
expect fail "ui/look/Fonts.cpp:1: ui/look/ includes ui/widgets/Label.h"
rm "$tree/ui/look/Fonts.cpp"

plant ui/Stray.cpp '#include "ui/look/Palette.h"'
expect fail "ui/Stray.cpp: lies in no folder"
rm "$tree/ui/Stray.cpp"

expect pass ""
echo "check-layers-test: passed"
