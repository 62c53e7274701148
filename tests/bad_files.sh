#!/usr/bin/env bash
# Damaged asset files of every kind: each row copies the assets, damages one
# file and plays one headless match on the copy. The row says what must come
# of it: "fail:TEXT" is exit 1 with exactly one line on stderr that contains
# TEXT (the file at fault); "start" is a normal run (exit 0, a match played):
# harmless damage, or an effect the game does without, refused with an error
# line at each use; "warn:TEXT" is a normal run with exactly one line, a
# warning that contains TEXT (something odd in the data folder the game goes
# on without). Runs show their log lines, as a player's do. Never a crash, a
# hang (60 s), a sanitizer report or a line too long to read, whatever the
# row says.
source "$(dirname "$0")/support/cli.sh"
export SDL_AUDIODRIVER=dummy
GENERATED="$(cd "$(dirname "$BIN")" && pwd)/generated"

# half FILE: keeps the first half of the file.
half() { head -c "$(($(stat -c %s "$1") / 2))" "$1" >"$1.part" && mv "$1.part" "$1"; }
# picture NAME BYTES-COMMAND: a picture of the generated set, replaced in the copy.
picture() { mkdir -p "$(dirname "$1")" && eval "$2" >"$1"; }

cfg=Resources/Game/Cfg
poly=Resources/Game/Prefabs/Poly
mat=Resources/Game/Materials/ColorMaterial
ui=Resources/Game/UI
fx=Resources/Game/Effect
tex=Resources/Game/Textures
outline() {  # outline FILE POINTS: both the collider's and the mesh's outline of a brick
    jedit "$1" "p = $2
d['components'][2]['fields']['points'] = p
d['children'][0]['components'][1]['fields']['points'] = p"
}

# nested FILE N KIND: FILE becomes N levels deep, a record's data ("record") or a prefab's
# children named "a" ("prefab").
nested() {
    python3 - "$@" <<'PY'
import sys
path, n, kind = sys.argv[1], int(sys.argv[2]), sys.argv[3]
if kind == "record":
    text = '{"type": "PlayerCfg", "data": ' + '{"x": ' * n + '1' + '}' * n + '}'
else:
    text = '{"name": "a", "children": [' * n + '{"name": "a"}' + ']}' * n
open(path, "w").write(text)
PY
}
# The data folder, beside the copy: a row may put something odd in it.
data=../d

# name | how the copy is damaged (run inside it) | expected outcome
rows=(
    "truncated record|half $cfg/TaskCfg.asset|fail:Game/Cfg/TaskCfg.asset"
    "truncated brick prefab|half $poly/cube_1.prefab|fail:Game/Prefabs/Poly/cube_1.prefab"
    "truncated player prefab|half Resources/Game/Game/Player.prefab|fail:Game/Game/Player.prefab"
    "truncated hall window|half $ui/UIHall.prefab|fail:Game/UI/UIHall.prefab"
    "truncated result window|half $ui/UIOver.prefab|fail:Game/UI/UIOver.prefab"
    "truncated material|half '$mat/ColorMaterial 0.mat'|fail:ColorMaterial 0.mat"
    "truncated effect (only its flash is lost)|half $fx/drop.prefab|start"
    "a text for a number|jedit $cfg/PlayerCfg.asset 'd[\"data\"][\"rigMass\"] = \"heavy\"'|fail:Game/Cfg/PlayerCfg.asset"
    "an object for a list|jedit $cfg/TaskCfg.asset 'd[\"data\"][\"taskStructs\"] = {\"a\": 1}'|fail:Game/Cfg/TaskCfg.asset"
    "a text for a prefab field|jedit $poly/cube_1.prefab 'd[\"components\"][1][\"fields\"][\"mass\"] = \"x\"'|fail:Game/Prefabs/Poly/cube_1.prefab"
    "a list for a colour|jedit '$mat/ColorMaterial 0.mat' 'd[\"color\"] = [1, 2]'|fail:ColorMaterial 0.mat"
    "record without data (every field its default)|jedit $cfg/PlayerCfg.asset 'del d[\"data\"]'|start"
    "record without type|jedit $cfg/PolyPathCfg.asset 'del d[\"type\"]'|fail:Game/Cfg/PolyPathCfg.asset"
    "shape without prefab path|jedit $cfg/PolyPathCfg.asset 'del d[\"data\"][\"polyStructs\"][0][\"path\"]'|fail:Game/Cfg/PolyPathCfg.asset"
    "material without shader|jedit '$mat/ColorMaterial 0.mat' 'del d[\"shader\"]'|start"
    "prefab object without components|jedit $poly/cube_1.prefab 'del d[\"children\"][1][\"components\"]'|start"
    "huge shape list in a task|jedit $cfg/TaskCfg.asset 'd[\"data\"][\"taskStructs\"][0][\"polyIndexs\"] *= 20000'|start"
    "huge brick outline|outline $poly/cube_1.prefab '[[0.5 * __import__(\"math\").cos(i / 1e4), 0.5 * __import__(\"math\").sin(i / 1e4)] for i in range(62831)]'|fail:Game/Prefabs/Poly/cube_1.prefab: object 'cube_1': component 'PolygonCollider2D': field 'points': expected at most 1024 points, not 62831"
    "brick outline at the limit|outline $poly/cube_1.prefab '[[0.5 * __import__(\"math\").cos(i / 163.0), 0.5 * __import__(\"math\").sin(i / 163.0)] for i in range(1024)]'|start"
    "negative burst count (the effect refused at each use)|jedit $fx/Eff_mesh_BianSe.prefab 'd[\"components\"][1][\"fields\"][\"emission\"][\"bursts\"][0][\"count\"] = -5'|start"
    "negative particle cap (the effect refused at each use)|jedit $fx/Eff_mesh_BianSe.prefab 'd[\"components\"][1][\"fields\"][\"maxParticles\"] = -16'|start"
    "negative bevel segments|jedit $poly/cube_1.prefab 'd[\"children\"][0][\"components\"][1][\"fields\"][\"bevelSegments\"] = -3'|fail:Game/Prefabs/Poly/cube_1.prefab"
    "negative prop count|jedit $cfg/PlayerCfg.asset 'd[\"data\"][\"deleNum\"] = -4'|start"
    "empty brick outline|outline $poly/cube_1.prefab '[]'|fail:Game/Prefabs/Poly/cube_1.prefab"
    "two-point brick outline|outline $poly/cube_1.prefab '[[0, 0], [1, 0]]'|fail:Game/Prefabs/Poly/cube_1.prefab"
    "self-crossing brick outline|outline $poly/cube_1.prefab '[[-0.5, -0.5], [0.5, 0.5], [0.5, -0.5], [-0.5, 0.5]]'|fail:Game/Prefabs/Poly/cube_1.prefab"
    "NaN in a record|sed -i 's/\"rigMass\": [0-9.]*/\"rigMass\": NaN/' $cfg/PlayerCfg.asset|fail:Game/Cfg/PlayerCfg.asset"
    "NaN in an outline|sed -i '0,/-0.5/s//NaN/' $poly/cube_1.prefab|fail:Game/Prefabs/Poly/cube_1.prefab"
    "missing material of a brick|jedit $poly/cube_1.prefab 'd[\"children\"][0][\"components\"][2][\"fields\"][\"materials\"] = [\"Assets/Resources/Game/Materials/none.mat\"]'|fail:Game/Prefabs/Poly/cube_1.prefab"
    "missing picture of a material|jedit '$mat/ColorMaterial 0.mat' 'd[\"textures\"][\"_MainTex\"] = \"Assets/Resources/Game/Textures/Seat/none.png\"'|fail:ColorMaterial 0.mat"
    "missing shape icon|jedit $cfg/PolyPathCfg.asset 'd[\"data\"][\"polyStructs\"][0][\"iconPoly\"] = \"Assets/Resources/Game/Textures/Icons/none.png\"'|start"
    "brick path out of the assets|jedit $cfg/PolyPathCfg.asset 'd[\"data\"][\"polyStructs\"][0][\"path\"] = \"Assets/Resources/../../../../../../etc/passwd\"'|fail:Game/Cfg/PolyPathCfg.asset"
    "picture path out of the assets|jedit '$mat/ColorMaterial 0.mat' 'd[\"textures\"][\"_MainTex\"] = \"Assets/Resources/../../../../../etc/hostname.png\"'|fail:ColorMaterial 0.mat"
    "corrupt PNG of a brick|picture $tex/Seat/stripes.png 'head -c 60 $GENERATED/$tex/Seat/stripes.png; head -c 200 /dev/urandom'|fail:Game/Textures/Seat/stripes.png"
    "truncated PNG in the hall|picture $tex/UI/coin.png 'head -c 300 $GENERATED/$tex/UI/coin.png'|fail:Game/Textures/UI/coin.png"
    "not a picture at all|picture $tex/Seat/chevrons.png 'echo hello'|fail:Game/Textures/Seat/chevrons.png"
    "garbage material every brick uses|printf 'garbage' >'$mat/KuoSanColor 0.mat'|fail:ColorMaterial/KuoSanColor 0.mat: malformed JSON"
    "record nested 300000 deep|nested $cfg/PlayerCfg.asset 300000 record|fail:Game/Cfg/PlayerCfg.asset: record 'PlayerCfg': field 'data': nested more than 100 levels deep"
    "prefab nested 100000 deep|nested $poly/cube_1.prefab 100000 prefab|fail:Game/Prefabs/Poly/cube_1.prefab: object 'a/a/a/a"
    "a 200 kB object name in a damaged prefab|jedit $poly/cube_1.prefab 'd[\"name\"] = \"a\" * 200000; d[\"components\"][1][\"fields\"][\"mass\"] = \"x\"'|fail:field 'mass': expected a number"
    "settings.json a folder|mkdir -p $data/settings.json|warn:/d/settings.json: a folder, not a file"
    "settings.json a FIFO|mkdir -p $data && mkfifo $data/settings.json|warn:/d/settings.json: a FIFO, not a regular file"
    "analytics.jsonl a FIFO|mkdir -p $data && mkfifo $data/analytics.jsonl|warn:/d/analytics.jsonl: a FIFO, not a regular file"
    "analytics.jsonl a folder|mkdir -p $data/analytics.jsonl|warn:/d/analytics.jsonl: a folder, not a file"
)

n=0
for r in "${rows[@]}"; do
    IFS='|' read -r name damage expect <<<"$r"
    dir="$tmp/$((n++))"
    damaged_copy "$dir" "$damage" || { check "$name: damaged" false; continue; }
    timeout 60 "$BIN" --assets "$dir/a" --headless --matches 1 --seed 1 --data-dir "$dir/d" \
        2>"$dir/err" >"$dir/out"
    rc=$?
    err="$(cat "$dir/err")"
    # libpng writes its own line for a damaged picture before the game's.
    lines="$(grep -vc '^libpng' "$dir/err")"
    played="$(grep -c '^match 1: ' "$dir/out")"
    outcome="exit $rc, $played match, $lines line(s) on stderr: $(head -c 300 "$dir/err" | head -n 1)"
    echo "---- $name: $outcome"
    check "$name: no crash or hang ($outcome)" test "$rc" -lt 124
    check "$name: no sanitizer report" bash -c "! grep -qE 'Sanitizer|runtime error' '$dir/err'"
    longest="$(awk '{ if (length($0) > n) n = length($0) } END { print n + 0 }' "$dir/err")"
    check "$name: every line readable (longest $longest bytes)" test "$longest" -le 600
    case "$expect" in
        start)
            check "$name: starts and plays" test "$rc" -eq 0 -a "$played" -eq 1
            ;;
        fail:*)
            want="${expect#fail:}"
            check "$name: exit 1" test "$rc" -eq 1
            check "$name: one line on stderr" test "$lines" -eq 1
            check "$name: the line names $want" grep -qF -- "$want" "$dir/err"
            ;;
        warn:*)
            want="${expect#warn:}"
            check "$name: starts and plays" test "$rc" -eq 0 -a "$played" -eq 1
            check "$name: one line on stderr" test "$lines" -eq 1
            check "$name: the line says $want" grep -qF -- "$want" "$dir/err"
            ;;
    esac
done
exit $fail
