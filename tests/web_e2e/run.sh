#!/usr/bin/env bash
# The browser build's end-to-end test (e2e.mjs) in headless Chromium.
# Usage: tests/web_e2e/run.sh [WEB_BUILD_DIR]   (default build/web)
# Exits 77 (skipped) when no browser is installed or there is no web build.
set -uo pipefail
here="$(cd "$(dirname "$0")" && pwd)"
build="$(cd "${1:-$here/../../build/web}" 2>/dev/null && pwd)" || build="${1:-build/web}"
browser="${STACKGAME_CHROMIUM:-chromium}"
if ! command -v "$browser" >/dev/null 2>&1; then
  echo "skipped: no $browser installed (scripts/web installs it)"
  exit 77
fi
if [ ! -f "$build/stackgame.html" ]; then
  echo "skipped: no web build in $build (scripts/web --build-only makes it)"
  exit 77
fi
out="${STACKGAME_WEB_SHOTS:-$build/e2e}"
mkdir -p "$out"
timeout 1800 node --experimental-websocket "$here/e2e.mjs" "$build" "$out"
rc=$?
[ $rc -eq 124 ] && echo "FAIL the browser test ran over 1800 s"
[ $rc -eq 0 ] && echo "screenshots: $out/web-hall.png, $out/web-match.png, $out/web-failed.png, $out/web-restored.png"
exit $rc
