#!/usr/bin/env bash
# Keeps the rooms of src/ apart (design.md, Layout), so the engine and the game build and test
# without a library and an adapter can be swapped without touching them:
#  - a library's header (an angle include that is not a C++ standard header) is included only by
#    an implementation file in src/platform/, never by its headers, never outside it;
#  - a file includes its own floor and the floors below it, in this order: engine, platform,
#    state, crowd and ads, menu, runend, hazards, level, content, app; only app and platform
#    include platform, the adapters;
#  - every include of our own names its folder ("crowd/Player.h"), so the floor can be read.
# The includes that climb on purpose, and the operating system's headers the engine uses, are
# listed below: the only exceptions. Prints one line per fault (file:line) and fails on any.
#
# Usage: scripts/check-includes.sh [SOURCE_DIR]
set -euo pipefail
cd "${1:-$(dirname "$0")/..}"

# Lowest first; folders on one floor share a string.
floors=(engine platform state "crowd ads" menu runend hazards level content app)

# Calls the game's design sends upward: "including file, included header".
climbing=(
  "src/ads/RewardedAds.cpp menu/GiftRew.h"    # a rewarded video pays out in the menu
  "src/ads/RewardedAds.cpp menu/MainMenu.h"
  "src/crowd/MemberLoss.cpp runend/GameOver.h"  # a loss asks for the failure check
  "src/crowd/Player.cpp runend/GameOver.h"
  "src/menu/MainMenu.cpp runend/GameOver.h"
  "src/crowd/MemberLoss.cpp menu/VibrateIt.h"   # the shared vibrator
  "src/crowd/Player.cpp menu/VibrateIt.h"
)

# The operating system's, not a library's: files, the data folder, reachability.
system_headers=(fcntl.h unistd.h sys/stat.h pwd.h ifaddrs.h net/if.h)

[ -d src ] || { echo "check-includes: no src/ in $(pwd)" >&2; exit 1; }

declare -A floor_of=()
for i in "${!floors[@]}"; do
  for folder in ${floors[$i]}; do floor_of[$folder]=$i; done
done
declare -A allowed_climb=() allowed_system=()
for pair in "${climbing[@]}"; do allowed_climb[$pair]=1; done
for h in "${system_headers[@]}"; do allowed_system[$h]=1; done

include_re='^[[:space:]]*#[[:space:]]*include[[:space:]]*([<"])([^>"]+)[>"]'
faults=0
fault() { echo "check-includes: $*" >&2; faults=$((faults + 1)); }

while IFS= read -r hit; do
  file=${hit%%:*}
  rest=${hit#*:}
  line=${rest%%:*}
  text=${rest#*:}
  [[ $text =~ $include_re ]] || continue
  quote=${BASH_REMATCH[1]}
  header=${BASH_REMATCH[2]}
  room=${file#src/}
  room=${room%%/*}
  where="$file:$line"

  if [ "$quote" = "<" ]; then
    [[ $header != *[./]* ]] && continue  # <vector>, <cstdint>: the standard library
    if [ "$room" = platform ] && [[ $file == *.cpp ]]; then continue; fi
    [ -n "${allowed_system[$header]:-}" ] && continue
    if [ "$room" = platform ]; then
      fault "$where: <$header> in an adapter's header: only its .cpp may include a library"
    else
      fault "$where: <$header> is a library's header: only src/platform/*/*.cpp may include one"
    fi
    continue
  fi

  target=${header%%/*}
  if [ "$target" = "$header" ] || [ -z "${floor_of[$target]:-}" ]; then
    fault "$where: \"$header\": include our own headers by their folder under src/"
    continue
  fi
  [ -n "${floor_of[$room]:-}" ] || { fault "$where: src/$room is on no floor; add it to check-includes.sh"; continue; }
  [ -n "${allowed_climb["$file $header"]:-}" ] && continue
  if [ "$target" = platform ] && [ "$room" != platform ] && [ "$room" != app ]; then
    fault "$where: \"$header\" is an adapter: only src/app and src/platform include one"
  elif [ "${floor_of[$target]}" -gt "${floor_of[$room]}" ]; then
    fault "$where: \"$header\" climbs from $room up to $target"
  fi
done < <(grep -rnE --include='*.h' --include='*.cpp' '^[[:space:]]*#[[:space:]]*include' src | sort)

if [ "$faults" -gt 0 ]; then
  echo "check-includes: $faults fault(s); the floors and their exceptions are in scripts/check-includes.sh" >&2
  exit 1
fi
