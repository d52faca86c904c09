#!/usr/bin/env bash
# Keeps docs/GLOSSARY.md and the code in step, so a newcomer who meets a design name in the code
# finds it there:
#  - every name the glossary lists in backticks is still an identifier in src/ (the words of its
#    Turkish table need only be part of one), and every quoted text it lists still stands in
#    src/ or data/: a rename or a removal takes its entry along;
#  - every stored key of state/StoredKeys.h has an entry: a new key is a name players' saves keep;
#  - every identifier in src/ that is built on a Turkish word (or holds a letter outside ASCII)
#    is listed, or is one of our own names made of a listed name and English words
#    (kEngelTemplates, IslemName).
# Prints one line per fault and fails when there is one.
#
# Usage: scripts/check-glossary.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"
export LC_ALL=C.UTF-8
glossary=docs/GLOSSARY.md
[ -f "$glossary" ] || { echo "check-glossary: $glossary is missing" >&2; exit 1; }

faults=0
fault() { echo "check-glossary: $*" >&2; faults=$((faults + 1)); }

identifier='[\p{L}_][\p{L}\p{N}_]*'
mapfile -t code_names < <(grep -rhoP "$identifier" src | sort -u)
all_code_names=$(printf '%s\n' "${code_names[@]}")
declare -A in_code=()
for n in "${code_names[@]}"; do in_code[$n]=1; done

# The Turkish words table: from its heading to the next one.
mapfile -t turkish < <(sed -n '/^## Turkish words/,/^## /p' "$glossary" | grep -oP '^\| \K[^|]+' | grep -oP '`\K[^`]+(?=`)')
declare -A is_turkish=()
for w in "${turkish[@]}"; do is_turkish[$w]=1; done

mapfile -t listed < <(grep -oP '`\K[^`]+(?=`)' "$glossary" | grep -xP "$identifier" | sort -u)
declare -A in_glossary=()
for n in "${listed[@]}"; do in_glossary[$n]=1; done

for n in "${listed[@]}"; do
  [ -n "${in_code[$n]:-}" ] && continue
  if [ -n "${is_turkish[$n]:-}" ]; then
    grep -qF -- "$n" <<<"$all_code_names" && continue
  fi
  fault "$glossary lists \`$n\`, which no identifier in src/ is any more"
done

while IFS= read -r quoted; do
  grep -rqF -- "$quoted" src data || fault "$glossary lists $quoted, which src/ and data/ no longer hold"
done < <(grep -oP '"[^"`]+"' "$glossary" | sort -u)

while IFS= read -r key; do
  grep -qF -- "\"$key\"" "$glossary" || fault "stored key \"$key\" (src/state/StoredKeys.h) has no entry in $glossary"
done < <(grep -oP 'StoredKey \w+\{"\K[^"]+' src/state/StoredKeys.h)

# Ours when a listed name sits inside it with only English around it: an optional k prefix,
# then the name, then nothing or a word that starts with a capital.
ours() {
  local n=${1#k} name
  for name in "${listed[@]}"; do
    [ ${#name} -ge 4 ] || continue
    case "$n" in "$name" | "$name"[A-Z]*) return 0 ;; esac
  done
  return 1
}
turkish_looking='[^\x00-\x7F]|^yol|Engel|Say[iı]s[iı]|Islem|konfeti|Origi(?![a-z])|Uzunluk|Pengu(?![a-z])|Robo(?![a-z])'
while IFS= read -r n; do
  [ -n "${in_glossary[$n]:-}" ] && continue
  ours "$n" && continue
  fault "\`$n\` in src/ looks like a design name (a Turkish word) and has no entry in $glossary"
done < <(grep -P "$turkish_looking" <<<"$all_code_names")

[ "$faults" -eq 0 ] || exit 1
echo "check-glossary: ${#listed[@]} names, every stored key and every Turkish name in step"
