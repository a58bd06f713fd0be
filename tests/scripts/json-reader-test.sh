#!/usr/bin/env bash
# Every JSON text the program reads comes from outside (the site, files, notes, entries) and
# goes through parseJsonText, which limits nesting. juce::JSON's own readers recurse without a
# limit, so a call of them anywhere in the program's folders fails this test.
set -euo pipefail
cd "$(dirname "$0")/../.."

folders=(platform crypto site storage net model installs artwork state update ui app)
present=()
for folder in "${folders[@]}"; do
    [[ -d $folder ]] && present+=("$folder")
done

if calls=$(grep -rnE --include='*.h' --include='*.cpp' 'JSON::(parse|fromString)[[:space:]]*\(' "${present[@]}"); then
    echo "$calls"
    echo "json-reader: read JSON with parseJsonText (net/JsonText.h), not with juce::JSON"
    exit 1
fi
echo "json-reader: every JSON text is read by parseJsonText"
