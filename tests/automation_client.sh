#!/usr/bin/env bash
# The automation client the whole-program checks share (tests/support/automation_client.py),
# against the real game headless: a run whose checks pass exits 0, a failed check fails the run
# (the checks after it still run), and a refused command, a game that is gone or a wait that never
# holds end the run with a FAIL line.
source "$(dirname "$0")/support/cli.sh"
export SDL_AUDIODRIVER=dummy

# name | Python after `game = start("--headless")` | exit | a line of its output
cases=(
    "passing checks|game.frames(5); game.check('in the hall', game.state()['status'] == 'Hall'); game.quit(); game.finish()|0|ok   the game quits with 0"
    "a failed check|game.check('never', False, [1]); game.finish()|1|FAIL never ([1])"
    "the checks after a failed one|game.check('never', False); game.check('after it', True); game.finish()|1|ok   after it"
    "a pair as the detail|game.check('pair', False, ('Play', 4)); game.finish()|1|FAIL pair (('Play', 4))"
    "a refused command|game.frames(-1); game.finish()|1|FAIL {'cmd': 'frames', 'n': -1} answered"
    "a game that is gone|game.quit(); game.frames(1); game.finish()|1|FAIL no answer to {'cmd': 'frames', 'n': 1}"
    "a wait that never holds|game.wait_for('nothing', lambda s: False, frames=20); game.finish()|1|FAIL waited 20 frames for nothing"
)

n=0
for c in "${cases[@]}"; do
    IFS='|' read -r name code want_rc want <<<"$c"
    dir="$tmp/$((n++))" && mkdir -p "$dir"
    out="$(timeout 60 python3 -c "from automation_client import start
game = start('--headless')
$code" "$BIN" "$ASSETS" "$dir" 2>&1)"
    rc=$?
    check "$name: exit $want_rc (got $rc)" test "$rc" -eq "$want_rc"
    check "$name: says '$want'" grep -qF -- "$want" <<<"$out"
    [ "$rc" -eq "$want_rc" ] && grep -qF -- "$want" <<<"$out" || printf '%s\n' "$out" | head -n 5 | sed 's/^/       /'
done
exit $fail
