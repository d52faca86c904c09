#!/usr/bin/env bash
# The browser build's tests (make test-web): troopdash-node must play exactly as the desktop
# build does, and the page must work in Debian's chromium.
#   web/tests/run.sh DESKTOP_BUILD WEB_BUILD
set -uo pipefail
desktop=$(cd "${1:-build}" && pwd)/troopdash
web=$(cd "${2:-build-web}" && pwd)
here=$(cd "$(dirname "$0")" && pwd)
scratch=$(mktemp -d)
trap 'rm -rf "$scratch"' EXIT
passed=0 failed=0
ok() { echo "ok - $1"; passed=$((passed + 1)); }
bad() { echo "not ok - $1"; shift; for line in "$@"; do echo "  $line"; done; failed=$((failed + 1)); }

# The level checker's lines over the whole shipped table, from both builds.
"$desktop" --check-levels > "$scratch/desktop.txt" 2>/dev/null
"$web/troopdash-node" --check-levels > "$scratch/node.txt" 2> "$scratch/node.err"
if [ -s "$scratch/desktop.txt" ] && cmp -s "$scratch/desktop.txt" "$scratch/node.txt"; then
  ok "troopdash-node --check-levels prints the desktop's $(wc -l < "$scratch/desktop.txt") lines"
else
  bad "troopdash-node --check-levels prints the desktop's lines" \
    "$(diff "$scratch/desktop.txt" "$scratch/node.txt" | head -6)" "$(tail -3 "$scratch/node.err")"
fi

# Three levels of the bot recorded on the desktop replay in node to the recorded final dump
# (the replay compares it and says so by its exit code).
"$desktop" --autoplay --seed 4 --data-dir "$scratch/data" --record "$scratch/bot.replay" > /dev/null 2>&1
"$web/troopdash-node" --replay "$scratch/bot.replay" > "$scratch/replay.out" 2> "$scratch/replay.err"
rc=$?
if [ $rc -eq 0 ] && grep -q '"dump"' "$scratch/replay.out"; then
  ok "a desktop recording of the bot's three levels replays in troopdash-node to its final dump"
else
  bad "a desktop recording replays in troopdash-node" "exit code $rc" "$(tail -3 "$scratch/replay.err")"
fi

# The page in headless chromium.
if [ ! -d "$here/node_modules/puppeteer-core" ]; then
  (cd "$here" && npm ci --no-audit --no-fund --silent) || bad "npm ci in web/tests"
fi
if node "$here/page.mjs" "$web" > "$scratch/page.out" 2>&1; then
  ok "the page in headless chromium ($(grep -c '^ok' "$scratch/page.out") checks)"
else
  bad "the page in headless chromium" "$(grep -v '^ok' "$scratch/page.out" | head -20)"
fi
sed -n 's/^# /  /p' "$scratch/page.out"

echo "$passed passed, $failed failed"
[ "$failed" -eq 0 ]
