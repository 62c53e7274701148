#!/usr/bin/env bash
# Whole matches from the command line: twenty seeded matches finish, print one
# line each and a summary, and a second run with the same seed prints the same.
source "$(dirname "$0")/support/cli.sh"

run() {  # run DATA-DIR OUT SEED [MATCHES]
    timeout 120 "$BIN" --headless --matches "${4:-20}" --seed "$3" --data-dir "$1" --assets "$ASSETS" --quiet > "$2"
}

run "$tmp/a" "$tmp/one.txt" 1
check "first run exits 0" test $? -eq 0
run "$tmp/b" "$tmp/two.txt" 1
check "second run exits 0" test $? -eq 0
check "same seed, same lines" cmp -s "$tmp/one.txt" "$tmp/two.txt"
check "twenty match lines" test "$(grep -c '^match [0-9]*: ' "$tmp/one.txt")" -eq 20
check "a summary line" grep -q '^summary: 20 matches, ' "$tmp/one.txt"
check "every line names a winner or a draw, drops and seconds" \
    test "$(grep -cE '^match [0-9]+: (winner seat [0-3]|winner undecided|draw).*, drops [0-9]+, [0-9.]+ s$' "$tmp/one.txt")" -eq 20
played="$(sqlite3 "$tmp/a/prefs.db" "select value from prefs where key='NumGames'")"
check "the record counts twenty matches" test "$played" = "20"

run "$tmp/c" "$tmp/three.txt" 2 3
check "another seed plays other matches" bash -c "! cmp -s <(head -3 '$tmp/one.txt') <(head -3 '$tmp/three.txt')"

"$BIN" --headless --matches 0 --data-dir "$tmp/d" 2>/dev/null
check "zero matches is refused" test $? -eq 2
"$BIN" --matches 2 --data-dir "$tmp/d" 2>/dev/null
check "matches needs headless" test $? -eq 2

# The console by default: the run's own lines and real problems, not information or detail.
all="$(timeout 120 "$BIN" --headless --matches 3 --seed 1 --data-dir "$tmp/e" --assets "$ASSETS" 2>&1)"
check "a quiet console: under ten lines for three matches" test "$(printf '%s\n' "$all" | wc -l)" -lt 10
check "no information lines by default" test -z "$(grep '^\[I\]' <<<"$all")"
verbose="$(timeout 120 "$BIN" --headless --matches 1 --seed 1 --data-dir "$tmp/f" --assets "$ASSETS" --verbose 2>&1)"
check "--verbose shows detail" grep -q '^\[I\] vibrate$' <<<"$verbose"
exit $fail
