#!/usr/bin/env bash
# Seeded headless matches give the same results as the table below, which was
# recorded before the frame's hot paths were reworked: any change to what a
# match does (winner, outcome, drops or length) shows up here.
source "$(dirname "$0")/support/cli.sh"

expected="$tmp/expected.txt"
cat > "$expected" <<'TABLE'
seed 1 match 1: winner seat 3, player lost, drops 17, 44.67 s
seed 1 match 2: winner seat 1, player lost, drops 14, 36.73 s
seed 2 match 1: winner seat 2, player lost, drops 21, 53.40 s
seed 2 match 2: winner seat 0, player won, drops 14, 35.30 s
seed 3 match 1: winner seat 3, player lost, drops 18, 47.75 s
seed 3 match 2: winner undecided (bots still playing), player lost, drops 16, 38.95 s
seed 4 match 1: winner seat 3, player lost, drops 15, 40.27 s
seed 4 match 2: winner seat 3, player lost, drops 9, 21.75 s
seed 5 match 1: winner seat 3, player lost, drops 14, 39.23 s
seed 5 match 2: winner seat 0, player won, drops 20, 48.03 s
seed 6 match 1: winner seat 0, player won, drops 15, 39.63 s
seed 6 match 2: winner seat 3, player lost, drops 13, 32.70 s
seed 7 match 1: winner seat 2, player lost, drops 31, 81.50 s
seed 7 match 2: winner seat 3, player lost, drops 21, 52.55 s
seed 8 match 1: winner seat 2, player lost, drops 18, 45.95 s
seed 8 match 2: winner seat 0, player won, drops 18, 44.30 s
seed 9 match 1: winner seat 2, player lost, drops 16, 40.88 s
seed 9 match 2: winner seat 3, player lost, drops 12, 29.07 s
seed 10 match 1: winner seat 3, player lost, drops 9, 24.45 s
seed 10 match 2: winner seat 2, player lost, drops 15, 36.28 s
seed 11 match 1: winner seat 1, player lost, drops 23, 58.23 s
seed 11 match 2: winner seat 0, player won, drops 22, 56.67 s
seed 12 match 1: winner seat 0, player won, drops 17, 43.58 s
seed 12 match 2: winner seat 2, player lost, drops 14, 35.23 s
TABLE

got="$tmp/got.txt"
: > "$got"
for seed in $(seq 1 12); do
    timeout 120 "$BIN" --headless --matches 2 --seed "$seed" --data-dir "$tmp/d$seed" --assets "$ASSETS" --quiet \
        | grep '^match ' | sed "s/^/seed $seed /" >> "$got"
done
check "24 match lines" test "$(wc -l < "$got")" -eq 24
if ! cmp -s "$expected" "$got"; then
    diff "$expected" "$got"
    check "the same seeds give the same matches as the table" false
else
    check "the same seeds give the same matches as the table" true
fi
exit $fail
