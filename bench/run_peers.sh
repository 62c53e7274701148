#!/usr/bin/env bash
# Our 2D physics against other engines on the same 300-brick pile:
# box2d-wasm (Box2D compiled to WebAssembly) and planck.js (a JavaScript port),
# both from npm (bench/peers). Prints our time as a multiple of each peer's.
#
#   bench/run_peers.sh [BUILD_DIR]     default: build/release (cmake --preset release)
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
build=${1:-$here/../build/release}
bin=$build/bench_physics_bench
if [[ ! -x $bin ]]; then
    echo "no $bin: build it first (cmake --preset release && cmake --build build/release --target bench_physics_bench)" >&2
    exit 1
fi
command -v node >/dev/null || { echo "node is needed to run the peers" >&2; exit 1; }

peers=$here/peers
if [[ ! -d $peers/node_modules ]]; then
    if [[ -f $peers/package-lock.json ]]; then
        npm ci --prefix "$peers" --no-audit --no-fund
    else
        npm install --prefix "$peers" --no-audit --no-fund
    fi
fi

tmp=$(mktemp -d)
trap 'rm -rf "$tmp"' EXIT
"$bin" --dump-pile="$tmp/pile.json"

echo "ours (bench_physics_bench --peers) ..." >&2
ours=$("$bin" --peers --rounds=5)
echo "peers (node bench/peers/pile.js) ..." >&2
theirs=$(node "$peers/pile.js" "$tmp/pile.json" 3)

node - "$ours" "$theirs" <<'JS'
const ours = JSON.parse(process.argv[2]);
const theirs = JSON.parse(process.argv[3]);
const row = (name, ms) => console.log(`  ${name.padEnd(26)} ${ms.toFixed(1).padStart(9)} ms`);
console.log(`${ours.bricks} bricks, ${ours.steps} steps (median ms for all steps):`);
row('bare Box2D (native)', ours.bare_ms);
row('ours, Physics2D::Step', ours.ours_ms);
row('ours, Scene::Step frames', ours.frames_ms);
row('box2d-wasm', theirs.box2d_wasm_ms);
row('planck.js', theirs.planck_ms);
const speed = (peer) => (peer / ours.ours_ms).toFixed(2);
console.log(`ours is ${speed(theirs.box2d_wasm_ms)}x as fast as box2d-wasm, ${speed(theirs.planck_ms)}x as fast as planck.js`);
console.log(`ours / bare Box2D: ${(ours.ours_ms / ours.bare_ms).toFixed(3)}x`);
JS
