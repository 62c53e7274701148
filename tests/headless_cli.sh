#!/usr/bin/env bash
# The program from the outside: headless frames, the store it writes, the
# command line's errors and the automation protocol.
source "$(dirname "$0")/support/cli.sh"

"$BIN" --headless --frames 120 --data-dir "$tmp/d" --assets "$ASSETS" --quiet
check "headless run exits 0" test $? -eq 0
keys="$(sqlite3 "$tmp/d/prefs.db" "select key from prefs order by key")"
check "first start writes the two skin choices" test "$keys" = "$(printf 'chooseBrickSkin\nchoosePlayerSkin')"
ps="$(sqlite3 "$tmp/d/prefs.db" "select value from prefs where key='choosePlayerSkin'")"
check "player skin is the first row" test "$ps" = "1001"
bs="$(sqlite3 "$tmp/d/prefs.db" "select value from prefs where key='chooseBrickSkin'")"
check "brick skin is the first row" test "$bs" = "2001"

"$BIN" --help | grep -q -- "--data-dir"
check "help lists the options" test $? -eq 0
"$BIN" --headless --frames nope --data-dir "$tmp/d" 2>/dev/null
check "bad frame count is refused" test $? -eq 2
"$BIN" --bogus 2>/dev/null
check "unknown option is refused" test $? -eq 2
"$BIN" --headless --frames 1 --assets "$tmp/none" --data-dir "$tmp/d" 2>/dev/null
check "missing asset root is refused" test $? -eq 2

# A damaged store is moved aside and the game still starts.
mkdir -p "$tmp/bad" && head -c 4096 /dev/urandom > "$tmp/bad/prefs.db"
"$BIN" --headless --frames 10 --data-dir "$tmp/bad" --assets "$ASSETS" --quiet
check "damaged store: game starts" test $? -eq 0
check "damaged store: moved aside" test -n "$(ls "$tmp/bad" | grep broken)"

out="$(printf '%s\n' '{"cmd":"frames","n":30}' 'not json' '{"cmd":"nope"}' '{"cmd":"state"}' \
    '{"cmd":"prefs","set":"Gold","int":77}' '{"cmd":"prefs","get":"Gold"}' '{"cmd":"prefs","get":"absent"}' \
    '{"cmd":"sdk","object":"OppoSDK","method":"Missing","arg":"x"}' '{"cmd":"seconds","s":1}' '{"cmd":"quit"}' \
    '{"cmd":"frames","n":1}' | "$BIN" --headless --automation --data-dir "$tmp/a" --assets "$ASSETS" --quiet)"
check "automation exits 0" test $? -eq 0
lines="$(printf '%s\n' "$out" | wc -l)"
check "one answer per command up to quit" test "$lines" -eq 10
line() { printf '%s\n' "$out" | sed -n "$1p"; }
check "frames answer" bash -c "[[ '$(line 1)' == *'\"frame\":30'* && '$(line 1)' == *'\"ok\":true'* ]]"
check "malformed line" bash -c "[[ '$(line 2)' == *'\"ok\":false'* ]]"
check "unknown command" bash -c "[[ '$(line 3)' == *'unknown command'* ]]"
check "state has status" bash -c "[[ '$(line 4)' == *'\"status\":\"Hall\"'* && '$(line 4)' == *'\"record\"'* ]]"
check "prefs set" bash -c "[[ '$(line 5)' == *'\"ok\":true'* ]]"
check "prefs get" bash -c "[[ '$(line 6)' == *'\"int\":77'* ]]"
check "prefs absent" bash -c "[[ '$(line 7)' == *'\"exists\":false'* ]]"
check "sdk unknown receiver" bash -c "[[ '$(line 8)' == *'\"ok\":false'* ]]"
check "seconds advance" bash -c "[[ '$(line 9)' == *'\"frame\":90'* ]]"
gold="$(sqlite3 "$tmp/a/prefs.db" "select value from prefs where key='Gold'")"
check "prefs set reached the store" test "$gold" = "77"

# A client waits for one answer per line: blank and whitespace-only lines are answered with an
# error, the lines after them still run.
out="$(printf '%s\n' '{"cmd":"frames","n":1}' '' '   ' "$(printf '\t')" '{"cmd":"frames","n":1}' '{"cmd":"quit"}' |
    timeout 60 "$BIN" --headless --automation --data-dir "$tmp/b" --assets "$ASSETS" --quiet)"
check "blank lines: automation exits 0" test $? -eq 0
check "blank lines: one answer per line" test "$(printf '%s\n' "$out" | wc -l)" -eq 6
check "blank lines: each an error" test "$(printf '%s\n' "$out" | grep -c '"error":"empty line')" -eq 3
check "blank lines: the next command still runs" bash -c "[[ '$(line 5)' == *'\"frame\":2'* ]]"

# --dev-keys: N in a match drops a brick of every shape for every seat.
"$BIN" --help | grep -q -- "--dev-keys"
check "help lists --dev-keys" test $? -eq 0
out="$(printf '%s\n' '{"cmd":"click","name":"StartBtn"}' '{"cmd":"frames","n":5}' '{"cmd":"state"}' \
    '{"cmd":"key","key":"n","phase":"down"}' '{"cmd":"frames","n":1}' '{"cmd":"key","key":"n","phase":"up"}' \
    '{"cmd":"frames","n":1}' '{"cmd":"state"}' '{"cmd":"quit"}' |
    "$BIN" --headless --automation --dev-keys --data-dir "$tmp/k" --assets "$ASSETS" --quiet)"
bricks() { printf '%s\n' "$out" | sed -n "$1p" | grep -o '"host"' | wc -l; }
check "--dev-keys: N drops bricks" test "$(bricks 8)" -gt "$(($(bricks 3) + 10))"

# A drag in a match whose moves no float can hold is refused and the match goes on; so are
# store values their type cannot hold.
out="$(printf '%s\n' '{"cmd":"click","name":"StartBtn"}' '{"cmd":"seconds","s":5}' \
    '{"cmd":"pointer","phase":"down","x":270,"y":835}' '{"cmd":"frames","n":2}' \
    '{"cmd":"pointer","phase":"move","x":1e300,"y":835}' '{"cmd":"pointer","phase":"move","x":-1e39,"y":835}' \
    '{"cmd":"frames","n":2}' '{"cmd":"pointer","phase":"up","x":300,"y":835}' '{"cmd":"seconds","s":3}' \
    '{"cmd":"prefs","set":"NumGames","int":2147483648}' '{"cmd":"prefs","set":"f","float":1e300}' \
    '{"cmd":"prefs","set":"NumGames","int":2147483647}' '{"cmd":"state"}' |
    "$BIN" --headless --automation --seed 3 --data-dir "$tmp/p" --assets "$ASSETS" --quiet)"
check "far pointer: the game goes on" test $? -eq 0
check "far pointer: refused" bash -c "[[ '$(line 5)' == *'off the screen'* && '$(line 6)' == *'off the screen'* ]]"
check "far pointer: the match is still on" bash -c "[[ '$(line 13)' == *'\"status\":\"Play\"'* ]]"
check "int beyond the type refused" bash -c "[[ '$(line 10)' == *'\"ok\":false'* ]]"
check "float beyond the type refused" bash -c "[[ '$(line 11)' == *'\"ok\":false'* ]]"
check "int at the limit kept" bash -c "[[ '$(line 12)' == *'\"ok\":true'* && '$(line 13)' == *'\"NumGames\":2147483647'* ]]"
check "no float row written" test -z "$(sqlite3 "$tmp/p/prefs.db" "select value from prefs where key='f'")"
exit $fail
