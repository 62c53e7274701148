# Shared by the whole-program checks in tests/*.sh: arguments, a pass/fail
# reporter, a scratch folder removed on exit, and the Python automation client
# (automation_client.py here) on PYTHONPATH.
set -uo pipefail
BIN="$1"
ASSETS="$2"
fail=0
check() {  # check NAME CONDITION...
    local name="$1"; shift
    if "$@"; then echo "ok   $name"; else echo "FAIL $name"; fail=1; fi
}
tmp="$(mktemp -d)"
trap 'rm -rf "$tmp"' EXIT
export PYTHONPATH="$(cd "$(dirname "${BASH_SOURCE[0]}")" && pwd)${PYTHONPATH:+:$PYTHONPATH}"

# guarded WHAT COMMAND...: runs a check program (its own "ok"/"FAIL" lines) with a guard against
# a hung game, well above the usual run (a loaded machine is slower); its failure is the script's.
guarded() {
    local what="$1"; shift
    local limit="${GUARD_SECONDS:-150}"
    timeout "$limit" "$@"
    local rc=$?
    [ $rc -eq 124 ] && echo "FAIL $what ran over $limit s"
    [ $rc -eq 0 ] || fail=1
}

# x_tools TOOL...: whether the window checks can run (else says which tool is missing), and the
# environment for a window on the X display Xvfb makes.
x_tools() {
    local t
    for t in "$@"; do
        if ! command -v "$t" >/dev/null 2>&1; then
            echo "skipped: $t is not installed (scripts/setup installs it); the window checks did not run"
            return 1
        fi
    done
    unset WAYLAND_DISPLAY
    export SDL_VIDEODRIVER=x11
}
XVFB=(xvfb-run -a -s "-screen 0 1280x1024x24")

# damaged_copy DIR DAMAGE: a copy of the assets in DIR/a, damaged by running DAMAGE inside it.
damaged_copy() { mkdir -p "$1" && cp -r "$ASSETS" "$1/a" && (cd "$1/a" && eval "$2"); }
# jedit FILE PYTHON: runs PYTHON with `d` the parsed JSON file, then writes it back.
jedit() {
    python3 - "$1" "$2" <<'PY'
import json, sys
path, code = sys.argv[1], sys.argv[2]
d = json.load(open(path, encoding="utf-8"))
exec(code)
json.dump(d, open(path, "w", encoding="utf-8"), ensure_ascii=False)
PY
}
