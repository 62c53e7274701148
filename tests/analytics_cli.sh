#!/usr/bin/env bash
# Three headless matches leave their play and game-over events in the data
# folder's analytics.jsonl, one JSON object a line; a second run appends.
source "$(dirname "$0")/support/cli.sh"

timeout 300 "$BIN" --headless --matches 3 --seed 4 --data-dir "$tmp/d" --assets "$ASSETS" --quiet > "$tmp/out.txt"
check "three matches exit 0" test $? -eq 0
file="$tmp/d/analytics.jsonl"
check "analytics.jsonl is written" test -s "$file"
count() {  # count KEY: lines whose "key" is KEY
    python3 - "$file" "$1" <<'PY'
import json, sys
n = 0
for line in open(sys.argv[1], encoding="utf-8"):
    if json.loads(line).get("key") == sys.argv[2]:
        n += 1
print(n)
PY
}
check "every line is one JSON object" python3 -c '
import json, sys
for line in open(sys.argv[1], encoding="utf-8"):
    assert line.endswith("\n") and isinstance(json.loads(line), dict), line
' "$file"
check "three play events" test "$(count play)" -eq 3
check "three game-over events" test "$(count gameOver)" -eq 3
check "a play time per match" test "$(grep -c '"event":"gameover"' "$file")" -eq 3
check "play comes before its game-over" python3 -c '
import json, sys
keys = [json.loads(l).get("key") for l in open(sys.argv[1], encoding="utf-8")]
keys = [k for k in keys if k in ("play", "gameOver")]
assert keys == ["play", "gameOver"] * 3, keys
' "$file"

timeout 300 "$BIN" --headless --matches 1 --seed 4 --data-dir "$tmp/d" --assets "$ASSETS" --quiet > /dev/null
check "a second run appends" test "$(count play)" -eq 4

# No server anywhere: the matches still finish and the console stays quiet.
out="$(STACKGAME_ADRULE_URL=http://127.0.0.1:9 STACKGAME_GAMEDATA_URL=http://127.0.0.1:9 \
    timeout 300 "$BIN" --headless --matches 2 --seed 4 --data-dir "$tmp/e" --assets "$ASSETS" 2>&1)"
check "unreachable servers: the matches finish" grep -q '^summary: 2 matches' <<<"$out"
check "unreachable servers: said once" test "$(grep -c "not logged again" <<<"$out")" -eq 1
exit $fail
