#!/usr/bin/env bash
# A long soak: N whole matches in a row under /usr/bin/time -v, with the
# resident memory sampled while it runs. Prints the highest resident size per
# tenth of the run (growth after the first matches shows as a rising column)
# and the growth per match: the least-squares slope of the resident size at
# each match's end, over the matches after the first tenth (warm-up: caches,
# pools and the allocator's arenas filling).
#
#   bench/soak.sh [--window] [MATCHES] [BUILD_DIR]     defaults: 200, build/release
#
# Headless by default; --window plays through the window renderer instead,
# offscreen (--autoplay --screenshot, a small frame to keep it quick), and
# stops once MATCHES matches are done.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
window=0
if [[ ${1:-} == --window ]]; then
    window=1
    shift
fi
matches=${1:-200}
build=${2:-$here/../build/release}
bin=$build/stackgame
[[ -x $bin ]] || { echo "no $bin: build it first (cmake --preset release && cmake --build build/release)" >&2; exit 1; }
[[ -x /usr/bin/time ]] || { echo "/usr/bin/time is needed (scripts/setup installs it)" >&2; exit 1; }

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT

if ((window)); then
    # A match is under a minute of game time; the run is stopped once enough are done.
    args=(--autoplay --screenshot "$tmp/last.png" --size 90x160 --no-debug-overlay --frames $((matches * 6000)))
    export SDL_AUDIODRIVER=dummy
else
    args=(--headless --matches "$matches")
fi
/usr/bin/time -v "$bin" "${args[@]}" --quiet --seed 1 --data-dir "$tmp/data" >"$tmp/out" 2>"$tmp/time" &
timer=$!
# The game is the time program's only child.
pid=""
for _ in $(seq 100); do
    pid=$(pgrep -P "$timer" || true)
    [[ -n $pid ]] && break
    sleep 0.05
done

# matches finished -> highest resident size seen so far (kB); and the first
# sample after each match ended.
declare -A peak
declare -A atEnd
while [[ -n $pid ]] && kill -0 "$pid" 2>/dev/null; do
    rss=$(awk '/^VmRSS:/ {print $2}' "/proc/$pid/status" 2>/dev/null || true)
    done_n=$(grep -c '^match' "$tmp/out" 2>/dev/null || true)
    if [[ -n $rss ]]; then
        [[ -z ${peak[$done_n]:-} || $rss -gt ${peak[$done_n]} ]] && peak[$done_n]=$rss
        [[ -z ${atEnd[$done_n]:-} ]] && atEnd[$done_n]=$rss
    fi
    if ((window && done_n >= matches)); then
        # The offscreen autoplay takes no quit request (SIGTERM): it is stopped outright.
        kill -KILL "$pid" 2>/dev/null || true
        break
    fi
    sleep 0.1
done
wait "$timer" || true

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
for n in "${!atEnd[@]}"; do
    if ((n > step)); then echo "$n ${atEnd[$n]}"; fi
done | sort -n | awk -v from="$((step + 1))" '
    { n++; sx += $1; sy += $2; sxx += $1 * $1; sxy += $1 * $2; if (n == 1) first = $2; last = $2; lastm = $1 }
    END {
        if (n < 2) { print "growth per match: too few matches to tell"; exit }
        slope = (n * sxy - sx * sy) / (n * sxx - sx * sx)
        printf "growth per match: %.2f kB (least squares over matches %d-%d; resident %d kB there, %d kB at the end)\n",
               slope, from, lastm, first, last
    }'
if ((window)); then
    echo "$(grep -c '^match' "$tmp/out") matches through the offscreen window renderer"
else
    tail -n 1 "$tmp/out"
    grep -E 'Maximum resident|Elapsed|Exit status' "$tmp/time" | sed 's/^\t/  /'
fi
