#!/usr/bin/env bash
# A damaged configuration does not start: each case copies the assets, breaks
# one thing, starts the real program headless and expects exit 1 with exactly
# one line on stderr naming the file, record and field (or the constant) at
# fault. The undamaged copy starts.
source "$(dirname "$0")/support/cli.sh"
export SDL_AUDIODRIVER=dummy

cfg=Resources/Game/Cfg
# name | how the copy is damaged (run inside it) | the line expected after "is damaged: "
cases=(
    "empty task list|jedit $cfg/TaskCfg.asset 'd[\"data\"][\"taskStructs\"] = []'|Game/Cfg/TaskCfg.asset: record 'TaskCfg': field 'taskStructs': no tasks"
    "empty shape list|jedit $cfg/PolyPathCfg.asset 'd[\"data\"][\"polyStructs\"] = []'|Game/Cfg/PolyPathCfg.asset: record 'PolyPathCfg': field 'polyStructs': no shapes (and "
    "task naming no shape|jedit $cfg/TaskCfg.asset 'd[\"data\"][\"taskStructs\"][1][\"polyIndexs\"] = [99]'|Game/Cfg/TaskCfg.asset: record 'TaskCfg': field 'taskStructs[1].polyIndexs': shape index 99 outside the shape list (and 1 more)"
    "empty skin list|jedit $cfg/PlayerSkinCfg.asset 'd[\"data\"][\"playerSkin\"] = []'|Game/Cfg/PlayerSkinCfg.asset: record 'PlayerSkinCfg': field 'playerSkin': no skins"
    "missing brick prefab|rm Resources/Game/Prefabs/Poly/cube_2.prefab|Game/Cfg/PolyPathCfg.asset: record 'PolyPathCfg': field 'polyStructs[1].path': no brick prefab 'Assets/Resources/Game/Prefabs/Poly/cube_2.prefab'"
    "missing Bot prefab|rm Resources/Game/Game/Bot.prefab|FactoryMgr.BotPath: no prefab 'Assets/Resources/Game/Game/Bot.prefab'"
    "missing Player prefab|rm Resources/Game/Game/Player.prefab|FactoryMgr.PlayerPath: no prefab 'Assets/Resources/Game/Game/Player.prefab'"
    "missing colour material|rm 'Resources/Game/Materials/ColorMaterial/ColorMaterial 2.mat'|GameMain.ColorMaterialPath: no colour material 'Assets/Resources/Game/Materials/ColorMaterial/ColorMaterial 2.mat'"
    "number beyond a double|sed -i 's/\"rigMass\": [0-9.]*/\"rigMass\": 1e400/' $cfg/PlayerCfg.asset|Game/Cfg/PlayerCfg.asset: field 'data.rigMass': number overflow parsing '1e400'"
    "unreadable record|printf '{' > $cfg/BrickSkinCfg.asset|Game/Cfg/BrickSkinCfg.asset: malformed JSON at byte 2"
)

run() {  # run DIR: starts the program on DIR's assets; sets rc and err
    "$BIN" --assets "$1/a" --headless --frames 10 --data-dir "$1/d" --quiet 2>"$1/err" >/dev/null
    rc=$?
    err="$(cat "$1/err")"
}

n=0
for c in "${cases[@]}"; do
    IFS='|' read -r name damage expect <<<"$c"
    dir="$tmp/$((n++))"
    damaged_copy "$dir" "$damage" || { check "$name: damaged" false; continue; }
    run "$dir"
    check "$name: exit 1 (got $rc)" test "$rc" -eq 1
    check "$name: one line on stderr" test "$(printf '%s\n' "$err" | wc -l)" -eq 1
    want="stackgame: the game's configuration under $dir/a is damaged: $expect"
    check "$name: the line names it" test "${err:0:${#want}}" = "$want"
    [ "${err:0:${#want}}" = "$want" ] || printf '       got: %s\n      want: %s\n' "$err" "$want"
done

mkdir -p "$tmp/good" && cp -r "$ASSETS" "$tmp/good/a"
run "$tmp/good"
check "the undamaged copy starts (exit $rc)" test "$rc" -eq 0
check "and is quiet" test -z "$err"
exit $fail
