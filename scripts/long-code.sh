#!/usr/bin/env bash
# Lists the source files over MAX_FILE lines and the functions over MAX_FUNCTION lines, longest
# first, so a split can be planned. Functions are found by braces: a `{` whose text since the last
# `;`, `{` or `}` reads like a signature (a parameter list, no control keyword, no `=` before it)
# opens one, and the matching `}` closes it; lambdas and blocks inside a function count as part of
# it. Comments, strings and character literals are blanked first, raw strings included, so a brace
# in a shader or a message does not count.
#
# Usage: scripts/long-code.sh [FOLDER...]   (default: src tests bench fuzz)
#        MAX_FILE=600 MAX_FUNCTION=80 are the limits; the exit code is 0 either way: this is a
#        list to work from, not a gate.
set -euo pipefail
cd "$(dirname "$0")/.."
max_file=${MAX_FILE:-600}
max_function=${MAX_FUNCTION:-80}
folders=("$@")
[ ${#folders[@]} -gt 0 ] || folders=(src tests bench fuzz)

mapfile -t files < <(find "${folders[@]}" -type f \( -name '*.cpp' -o -name '*.h' \) | sort)

echo "Files over $max_file lines:"
for f in "${files[@]}"; do
  n=$(wc -l < "$f")
  if [ "$n" -gt "$max_file" ]; then printf '%6d  %s\n' "$n" "$f"; fi
done | sort -rn

echo
echo "Functions over $max_function lines:"
for f in "${files[@]}"; do
  awk -v file="$f" -v limit="$max_function" '
    # Blanks comments and literals, keeping the line structure; state carries across lines for
    # block comments and raw strings.
    function strip(s,    out, i, c, n2) {
      out = ""; i = 1
      while (i <= length(s)) {
        c = substr(s, i, 1); n2 = substr(s, i, 2)
        if (inBlock) { if (n2 == "*/") { inBlock = 0; i += 2 } else i++; continue }
        if (inRaw) {
          if (substr(s, i, length(rawEnd)) == rawEnd) { inRaw = 0; i += length(rawEnd); out = out "\"\"" } else i++
          continue
        }
        if (n2 == "//") break
        if (n2 == "/*") { inBlock = 1; i += 2; continue }
        if (c == "R" && substr(s, i + 1, 1) == "\"" && match(substr(s, i + 2), /^[^ ()\\]*\(/)) {
          rawEnd = ")" substr(s, i + 2, RLENGTH - 1) "\""; inRaw = 1; i += 2 + RLENGTH; continue
        }
        if (c == "\"" || c == "\x27") {
          q = c; i++
          while (i <= length(s) && substr(s, i, 1) != q) { if (substr(s, i, 1) == "\\") i++; i++ }
          i++; out = out q q; continue
        }
        out = out c; i++
      }
      return out
    }
    function looksLikeFunction(head) {
      gsub(/^[ \t]+|[ \t]+$/, "", head)
      if (head !~ /\)/) return 0
      if (head ~ /^(if|for|while|switch|catch|do|else|return|namespace|class|struct|enum|union)([ \t(]|$)/) return 0
      if (head ~ /(^|[^=!<>])=([^=]|$)/) return 0   # an initialiser or a lambda bound to a name
      if (head ~ /\][ \t]*\(/ || head ~ /\][ \t]*(mutable)?[ \t]*$/) return 0    # a lambda
      return 1
    }
    BEGIN { depth = 0; inFn = 0; head = ""; inBlock = 0; inRaw = 0 }
    {
      line = strip($0)
      for (k = 1; k <= length(line); k++) {
        c = substr(line, k, 1)
        if (c == "{") {
          if (!inFn && looksLikeFunction(head)) {
            inFn = 1; fnDepth = depth; fnStart = NR
            name = head; sub(/\(.*/, "", name); gsub(/.*[ \t*&]/, "", name)
          }
          depth++; head = ""
        } else if (c == "}") {
          depth--; head = ""
          if (inFn && depth == fnDepth) {
            inFn = 0
            if (NR - fnStart + 1 > limit) printf "%6d  %s:%d %s\n", NR - fnStart + 1, file, fnStart, name
          }
        } else if (c == ";") head = ""
        else head = head c
      }
      head = head " "
    }' "$f"
done | sort -rn
