# Shared by the whole-program checks in tests/*.sh: arguments, a pass/fail
# reporter and a scratch folder removed on exit.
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
