#!/usr/bin/env bash
# Seeded headless matches give the same results as the table below, which was
# recorded when every match got a generator of its own (seeded from the
# game's), apart from the screens' draws, so that a match can be played again
# (with the seats two each side of a free middle): any change to what
# a match does (winner, outcome, drops or length) shows up here, and a change
# meant to alter matches records the table again.
source "$(dirname "$0")/support/cli.sh"

expected="$tmp/expected.txt"
cat > "$expected" <<'TABLE'
seed 1 match 1: winner seat 0, player won, drops 21, 52.37 s
seed 1 match 2: winner seat 0, player won, drops 12, 29.78 s
seed 2 match 1: winner seat 0, player won, drops 24, 60.20 s
seed 2 match 2: winner seat 3, player lost, drops 9, 23.28 s
seed 3 match 1: winner seat 0, player won, drops 14, 36.28 s
seed 3 match 2: winner seat 0, player won, drops 14, 34.95 s
seed 4 match 1: winner seat 1, player lost, drops 16, 43.58 s
seed 4 match 2: winner seat 0, player won, drops 28, 67.50 s
seed 5 match 1: winner seat 2, player lost, drops 14, 36.65 s
seed 5 match 2: winner seat 1, player lost, drops 16, 39.50 s
seed 6 match 1: winner seat 2, player lost, drops 14, 37.57 s
seed 6 match 2: winner seat 0, player won, drops 14, 34.25 s
seed 7 match 1: winner seat 0, player won, drops 17, 44.18 s
seed 7 match 2: winner seat 1, player lost, drops 16, 41.23 s
seed 8 match 1: winner seat 3, player lost, drops 22, 54.05 s
seed 8 match 2: winner seat 3, player lost, drops 18, 45.30 s
seed 9 match 1: winner seat 2, player lost, drops 13, 35.28 s
seed 9 match 2: winner seat 0, player won, drops 15, 39.80 s
seed 10 match 1: winner seat 0, player won, drops 19, 48.25 s
seed 10 match 2: winner seat 3, player lost, drops 15, 40.47 s
seed 11 match 1: winner seat 0, player won, drops 22, 56.33 s
seed 11 match 2: winner seat 0, player won, drops 20, 51.10 s
seed 12 match 1: winner seat 1, player lost, drops 18, 46.05 s
seed 12 match 2: winner seat 1, player lost, drops 20, 48.73 s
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
