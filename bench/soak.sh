#!/usr/bin/env bash
# A long headless soak: N whole matches in a row under /usr/bin/time -v, with
# the resident memory sampled while it runs and printed against the number of
# matches finished, so growth after the first matches shows as a rising column.
#
#   bench/soak.sh [MATCHES] [BUILD_DIR]     defaults: 200, build/release
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
matches=${1:-200}
build=${2:-$here/../build/release}
bin=$build/stackgame
[[ -x $bin ]] || { echo "no $bin: build it first (cmake --preset release && cmake --build build/release)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is needed (scripts/setup installs it)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

/usr/bin/time -v "$bin" --headless --quiet --matches "$matches" --seed 1 --data-dir "$tmp/data" \
    >"$tmp/out" 2>"$tmp/time" &
timer=$!
# The game is the time program's only child.
pid=""
for _ in $(seq 100); do
    pid=$(pgrep -P "$timer" || true)
    [[ -n $pid ]] && break
    sleep 0.05
done

# matches finished -> highest resident size seen so far (kB)
declare -A peak
while [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; do
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    done_n=$(grep -c '^match' "$tmp/out" 2>/dev/null || true)
    if [[ -n $rss ]]; then
        [[ -z ${peak[$done_n]:-} || $rss -gt ${peak[$done_n]} ]] && peak[$done_n]=$rss
    fi
    sleep 0.1
done
wait "$timer"

echo "highest resident memory while the matches in each range were played (sampled every 0.1 s):"
step=$((matches / 10 > 0 ? matches / 10 : 1))
for ((lo = 0; lo < matches; lo += step)); do
    hi=$((lo + step < matches ? lo + step : matches))
    best=0
    for n in "${!peak[@]}"; do
        ((n >= lo && n < hi && peak[$n] > best)) && best=${peak[$n]}
    done
    ((best > 0)) && printf '  matches %4d-%-4d %6d kB\n' "$((lo + 1))" "$hi" "$best"
done
tail -n 1 "$tmp/out"
grep -E 'Maximum resident|Elapsed|Exit status' "$tmp/time" | sed 's/^\t/  /'
