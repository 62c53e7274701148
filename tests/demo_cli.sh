#!/usr/bin/env bash
# The demo canvases from the outside: chosen by name, refused with the list
# of names, and driven like the game (screenshot, headless frames).
source "$(dirname "$0")/support/cli.sh"

err="$("$BIN" --demo nope --data-dir "$tmp/d" --assets "$ASSETS" 2>&1 >/dev/null)"
check "unknown demo is refused" test $? -eq 2
has() { printf '%s\n' "$1" | grep -qF -- "$2"; }
check "the refusal lists the demos" has "$err" "unknown demo 'nope'; the demos are ads, analytics, statemachine, widgets"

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

# The analytics and ad center demos: screenshots of the right size, and their buttons through automation.
png_size() { python3 -c 'import struct,sys; d=open(sys.argv[1],"rb").read(24); print(*struct.unpack(">II", d[16:24]))' "$1"; }
for d in analytics ads; do
    "$BIN" --demo $d --screenshot "$tmp/$d.png" --frames 30 --data-dir "$tmp/$d" --assets "$ASSETS" --quiet \
        --no-debug-overlay
    check "$d demo screenshot exits 0" test $? -eq 0
    check "$d demo screenshot is 540x960" test "$(png_size "$tmp/$d.png")" = "540 960"
done

out="$(printf '%s\n' '{"cmd":"frames","n":3}' '{"cmd":"click","name":"Play"}' '{"cmd":"find","name":"Row0"}' \
    '{"cmd":"quit"}' | "$BIN" --demo analytics --headless --automation --data-dir "$tmp/an" --assets "$ASSETS" --quiet)"
check "automation drives the analytics demo" test $? -eq 0
check "the start event is listed" has "$(line 3)" '"play"'
check "the start event reached the file" grep -q '"key":"play"' "$tmp/an/analytics.jsonl"

out="$(printf '%s\n' '{"cmd":"frames","n":3}' '{"cmd":"find","name":"NoticeHead"}' '{"cmd":"click","name":"Play"}' \
    '{"cmd":"frames","n":2}' '{"cmd":"find","name":"Result0"}' '{"cmd":"quit"}' |
    "$BIN" --demo ads --headless --automation --data-dir "$tmp/ad" --assets "$ASSETS" --quiet)"
check "automation drives the ad demo" test $? -eq 0
check "no ad network is shown as such" has "$(line 2)" '未接入广告网络'
check "a play with no network is answered" has "$(line 5)" '规则 100 播放：no rule'

# A rule file named in the settings takes the place of the built-in one.
mkdir -p "$tmp/rf"
printf '%s' '{"ADInfo":[{"Id":7,"ADMgrType":0,"ADId":"unit-7"}],"RuleInfo":[{"Id":300,"Ads":[7],"PlayDur":5}]}' \
    >"$tmp/rf/rules.json"
printf '%s' '{"Demo":{"ADRuleFile":"rules.json"}}' >"$tmp/rf/settings.json"
out="$(printf '%s\n' '{"cmd":"frames","n":3}' '{"cmd":"find","name":"RuleSource"}' '{"cmd":"find","name":"NoticeBody"}' \
    '{"cmd":"quit"}' | "$BIN" --demo ads --headless --automation --data-dir "$tmp/rf" --assets "$ASSETS" --quiet)"
check "the ad demo reads the rule file of the settings" has "$(line 2)" 'rules.json'
check "and names its network" has "$(line 3)" 'ADMOB'
printf '%s' 'not json' >"$tmp/rf/rules.json"
out="$(printf '%s\n' '{"cmd":"frames","n":3}' '{"cmd":"find","name":"RuleSource"}' '{"cmd":"quit"}' |
    "$BIN" --demo ads --headless --automation --data-dir "$tmp/rf" --assets "$ASSETS" --quiet 2>/dev/null)"
check "a bad rule file falls back to the built-in rules" has "$(line 2)" 'ADRuleCfg_Android'
exit $fail
