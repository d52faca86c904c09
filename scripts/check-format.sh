#!/usr/bin/env bash
# Lists the C++ files of src/, tests/, bench/ and fuzz/ whose layout differs from what
# clang-format makes of them under .clang-format, and fails when there is one. Shows the
# first lines of each difference with --diff. Apply the layout with --fix.
#
# Usage: scripts/check-format.sh [--diff|--fix] [SOURCE_DIR]
# CLANG_FORMAT names the program (default: clang-format-14, else clang-format).
set -euo pipefail
mode=list
case "${1:-}" in
  --diff) mode=diff; shift ;;
  --fix) mode=fix; shift ;;
esac
cd "${1:-$(dirname "$0")/..}"

tool=${CLANG_FORMAT:-}
if [ -z "$tool" ]; then
  for candidate in clang-format-14 clang-format; do
    if command -v "$candidate" >/dev/null 2>&1; then tool=$candidate; break; fi
  done
fi
[ -n "$tool" ] || { echo "check-format: no clang-format (bash scripts/install-deps.sh installs it)" >&2; exit 2; }
[ -f .clang-format ] || { echo "check-format: no .clang-format in $(pwd)" >&2; exit 2; }

mapfile -t files < <(find src tests bench fuzz -type f \( -name '*.cpp' -o -name '*.h' -o -name '*.cc' \) | sort)
differ=0
for f in "${files[@]}"; do
  if [ "$mode" = fix ]; then
    "$tool" -i --style=file "$f"
    continue
  fi
  if ! "$tool" --style=file "$f" | cmp -s "$f" -; then
    differ=$((differ + 1))
    echo "$f"
    if [ "$mode" = diff ]; then "$tool" --style=file "$f" | diff -u "$f" - | head -20 || true; fi
  fi
done
if [ "$differ" -gt 0 ]; then
  echo "check-format: $differ of ${#files[@]} files differ from .clang-format (scripts/check-format.sh --fix applies it)" >&2
  exit 1
fi
