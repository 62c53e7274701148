#!/usr/bin/env bash
# The browser build's first package holds, of the generated content, only what
# web/hall_files.txt lists; the rest arrives while the hall shows. The hall of a
# fresh record must come up from the listed files alone: the same frame as with
# everything there, and no file missing.
source "$(dirname "$0")/support/cli.sh"

list="$(dirname "$0")/../web/hall_files.txt"
generated="$(dirname "$BIN")/generated/Resources/Game"
mapfile -t files < <(grep -v -e '^#' -e '^$' "$list")
missing=0
for f in "${files[@]}"; do [ -f "$generated/$f" ] || { echo "not generated: $f"; missing=1; }; done
check "every listed file is generated" test $missing -eq 0

# The program beside a generated folder of the listed files only (it takes the one beside it).
mkdir -p "$tmp/bin"
ln "$BIN" "$tmp/bin/stackgame" 2>/dev/null || cp "$BIN" "$tmp/bin/stackgame"
for f in "${files[@]}"; do
    mkdir -p "$tmp/bin/generated/Resources/Game/$(dirname "$f")"
    cp "$generated/$f" "$tmp/bin/generated/Resources/Game/$f"
done

shot() {  # shot BINARY NAME: the hall of a fresh record, 90 frames in
    "$1" --screenshot "$tmp/$2.png" --frames 90 --data-dir "$tmp/data-$2" --assets "$ASSETS" --no-debug-overlay \
        2>"$tmp/$2.err"
}
shot "$BIN" all
check "the hall with every file: exit 0" test $? -eq 0
shot "$tmp/bin/stackgame" first
check "the hall from the first package: exit 0" test $? -eq 0
check "the hall from the first package: no file missing" test ! -s "$tmp/first.err"
[ -s "$tmp/first.err" ] && head -5 "$tmp/first.err"
check "the hall from the first package: the same frame" cmp -s "$tmp/all.png" "$tmp/first.png"
exit $fail
