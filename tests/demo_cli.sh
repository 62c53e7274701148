#!/usr/bin/env bash
# The demo canvases from the outside: chosen by name, refused with the list
# of names, and driven like the game (screenshot, headless frames).
source "$(dirname "$0")/support/cli.sh"

err="$("$BIN" --demo nope --data-dir "$tmp/d" --assets "$ASSETS" 2>&1 >/dev/null)"
check "unknown demo is refused" test $? -eq 2
has() { printf '%s\n' "$1" | grep -qF -- "$2"; }
check "the refusal lists the demos" has "$err" "unknown demo 'nope'; the demos are statemachine, widgets"

"$BIN" --demo widgets --headless --frames 120 --data-dir "$tmp/d" --assets "$ASSETS" --quiet
check "widgets demo runs headless" test $? -eq 0
"$BIN" --demo widgets --screenshot "$tmp/w.png" --frames 30 --data-dir "$tmp/d" --assets "$ASSETS" --quiet \
    --no-debug-overlay
check "widgets demo screenshot" test -s "$tmp/w.png"
"$BIN" --demo statemachine --screenshot "$tmp/s.png" --frames 30 --data-dir "$tmp/d" --assets "$ASSETS" \
    --quiet --no-debug-overlay
check "state machine demo screenshot" test -s "$tmp/s.png"

# Through automation: the state machine moves on when its button is pressed.
out="$(printf '%s\n' '{"cmd":"frames","n":5}' '{"cmd":"find","name":"Current"}' '{"cmd":"click","name":"NextButton"}' \
    '{"cmd":"find","name":"Current"}' '{"cmd":"quit"}' |
    "$BIN" --demo statemachine --headless --automation --data-dir "$tmp/a" --assets "$ASSETS" --quiet)"
check "automation drives the demo" test $? -eq 0
line() { printf '%s\n' "$out" | sed -n "$1p"; }
check "starts in the hall state" has "$(line 2)" '当前状态：大厅'
check "the button moves it on" has "$(line 4)" '当前状态：对局'
exit $fail
