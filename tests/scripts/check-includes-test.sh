#!/usr/bin/env bash
# scripts/check-includes.sh on copies of src/: it passes on the tree as it is, and each include
# below, added to one file of the copy, makes it fail with a line naming that file.
#
# Usage: tests/scripts/check-includes-test.sh [SOURCE_DIR]
set -uo pipefail
source_dir=$(cd "${1:-$(dirname "$0")/../..}" && pwd)
check="$source_dir/scripts/check-includes.sh"
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
failures=0

copy() {
  rm -rf "$work/tree" && mkdir -p "$work/tree" && cp -r "$source_dir/src" "$work/tree/src"
}

copy
if ! bash "$check" "$work/tree" 2>"$work/err"; then
  echo "FAIL: the tree as it is does not pass:"; cat "$work/err"; failures=$((failures + 1))
fi

# file to change | line to add | why it must fail
cases=(
  'src/menu/Music.cpp|#include "content/Scenes.h"|a floor includes one above it'
  'src/engine/scene/World.cpp|#include "state/StoredSettings.h"|the engine includes the game'
  'src/state/StoredSettings.cpp|#include "crowd/Player.h"|state includes the crowd'
  'src/crowd/Player.cpp|#include "platform/sdl/Window.h"|a game folder includes an adapter'
  'src/engine/scene/World.cpp|#include "platform/sqlite/SqliteStore.h"|the engine includes an adapter'
  'src/level/LevelTable.cpp|#include <nlohmann/json.hpp>|a library header outside the adapters'
  'src/app/Engine.cpp|#include <SDL.h>|a library header in the app'
  'src/platform/sdl/Window.h|#include <SDL.h>|a library header in an adapter'"'"'s header'
  'src/crowd/Player.cpp|#include "Crowd.h"|an include without its folder'
  'src/ads/BannerAds.cpp|#include "menu/MainMenu.h"|a climb listed for another file'
)
for c in "${cases[@]}"; do
  IFS='|' read -r file line why <<<"$c"
  copy
  [ -f "$work/tree/$file" ] || { echo "FAIL: $file is gone; pick another file for: $why"; failures=$((failures + 1)); continue; }
  printf '%s\n' "$line" >>"$work/tree/$file"
  if bash "$check" "$work/tree" 2>"$work/err"; then
    echo "FAIL: passes with $line in $file ($why)"; failures=$((failures + 1))
  elif ! grep -q "^check-includes: $file:" "$work/err"; then
    echo "FAIL: $line in $file ($why) is not named:"; cat "$work/err"; failures=$((failures + 1))
  fi
done

[ "$failures" -eq 0 ] && echo "check-includes: all ${#cases[@]} faults caught, the tree passes"
exit $((failures > 0))
