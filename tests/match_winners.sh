#!/usr/bin/env bash
# Seeded headless matches give the same results as the table below, which was
# recorded by the build before the frame's hot paths were reworked (with the
# seats as they stand now, two each side of a free middle): any change to what
# a match does (winner, outcome, drops or length) shows up here, and a change
# meant to alter matches records the table again.
source "$(dirname "$0")/support/cli.sh"

expected="$tmp/expected.txt"
cat > "$expected" <<'TABLE'
seed 1 match 1: winner seat 2, player lost, drops 21, 55.47 s
seed 1 match 2: winner seat 0, player won, drops 19, 47.33 s
seed 2 match 1: winner seat 2, player lost, drops 20, 50.38 s
seed 2 match 2: winner seat 3, player lost, drops 16, 40.57 s
seed 3 match 1: winner seat 0, player won, drops 22, 56.60 s
seed 3 match 2: winner seat 1, player lost, drops 18, 43.90 s
seed 4 match 1: winner seat 1, player lost, drops 17, 47.33 s
seed 4 match 2: winner seat 1, player lost, drops 19, 46.93 s
seed 5 match 1: winner seat 1, player lost, drops 17, 44.58 s
seed 5 match 2: winner seat 3, player lost, drops 20, 51.05 s
seed 6 match 1: winner seat 0, player won, drops 14, 35.38 s
seed 6 match 2: winner seat 0, player won, drops 17, 42.33 s
seed 7 match 1: winner seat 2, player lost, drops 27, 70.63 s
seed 7 match 2: winner seat 0, player won, drops 18, 45.28 s
seed 8 match 1: winner seat 3, player lost, drops 21, 54.48 s
seed 8 match 2: winner seat 2, player lost, drops 26, 62.95 s
seed 9 match 1: winner seat 3, player lost, drops 17, 45.13 s
seed 9 match 2: winner seat 3, player lost, drops 20, 50.58 s
seed 10 match 1: winner seat 3, player lost, drops 8, 21.83 s
seed 10 match 2: winner seat 0, player won, drops 8, 19.23 s
seed 11 match 1: winner seat 1, player lost, drops 16, 42.15 s
seed 11 match 2: winner seat 2, player lost, drops 18, 43.22 s
seed 12 match 1: winner seat 0, player won, drops 13, 33.58 s
seed 12 match 2: winner seat 0, player won, drops 19, 44.82 s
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
