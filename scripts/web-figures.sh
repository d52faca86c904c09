#!/usr/bin/env bash
# The browser build's figures: the wasm's size gzipped, node against the desktop build on the
# same headless run, the page's first frame and frame rate in headless chromium. Measure on a
# quiet machine, pinned: `taskset -c 2,3 scripts/web-figures.sh` (chromium needs two threads).
#   scripts/web-figures.sh [DESKTOP_BUILD] [WEB_BUILD]
set -euo pipefail
desktop=${1:-build}
web=${2:-build-web}
printf 'wasm: %s bytes, %s gzipped (-9); data: %s bytes\n' "$(stat -c %s "$web/troopdash.wasm")" \
  "$(gzip -9 -c "$web/troopdash.wasm" | wc -c)" "$(stat -c %s "$web/troopdash.data")"
seconds() { local t0 t1; t0=$(date +%s.%N); "$@" > /dev/null 2>&1; t1=$(date +%s.%N); awk "BEGIN { print $t1 - $t0 }"; }
d=$(seconds "$desktop/troopdash" --check-levels)
n=$(seconds "$web/troopdash-node" --check-levels)
printf 'the shipped table checked: desktop %.2f s, troopdash-node %.2f s (%.2fx)\n' "$d" "$n" "$(awk "BEGIN { print $n / $d }")"
node "$(dirname "$0")/../web/tests/figures.mjs" "$web" 5 10
