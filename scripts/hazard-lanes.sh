#!/usr/bin/env bash
# Survivors of a crowd run straight through one obstacle, per lane and start delay: a table for
# level designers tuning the hazard templates. Each cell is one headless run of a track of six
# slots: a +1 gate pair (slot 2) that brings the crowd to TROOPS and, as every gate does, keeps
# the crowd's steering within the road for its width, then the obstacle alone (slot 3). The
# crowd is steered towards the lane at the start and held there; the outer lanes end where the
# crowd's width lets it go. The start delay shifts where in its motion the obstacle is when
# the crowd comes.
#
#   scripts/hazard-lanes.sh [-t TROOPS] [-b BINARY] [-d "DELAYS"] KIND...   (KIND as in EngelNo)
set -euo pipefail

troops=60
binary="$(dirname "$0")/../build/troopdash"
delays="0 0.4 0.8 1.2"
lanes="-2.4 -1.2 0 1.2 2.4"
while getopts "t:b:d:" opt; do
  case "$opt" in
    t) troops="$OPTARG" ;;
    b) binary="$OPTARG" ;;
    d) delays="$OPTARG" ;;
    *) echo "usage: $0 [-t TROOPS] [-b BINARY] [-d \"DELAYS\"] KIND..." >&2; exit 2 ;;
  esac
done
shift $((OPTIND - 1))
[ $# -gt 0 ] || { echo "usage: $0 [-t TROOPS] [-b BINARY] [-d \"DELAYS\"] KIND..." >&2; exit 2; }

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

run() {  # kind lane delay -> troops after the obstacle (0 when the run failed)
  local kind="$1" lane="$2" delay="$3" cell="$work/$1.$2.$3"
  mkdir -p "$cell"
  {
    printf '{"levels": ['
    for i in $(seq 0 39); do
      [ "$i" -gt 0 ] && printf ','
      printf '{"yolSayisi": 6, "EventNoL": ["Toplama"], "ValueNoL": [1], "EventNoR": ["Toplama"], "ValueNoR": [1], "EngelNo": ["%s"]}' "$kind"
    done
    printf ']}\n'
  } >"$cell/levels.json"
  # 0.01 units of steering per pixel; the drag is spread over 20 frames like a swipe.
  local pixels
  pixels="$(awk -v x="$lane" 'BEGIN { printf "%d", x * 100 }')"
  cat >"$cell/script.txt" <<SCRIPT
store set TroopLevel $((troops - 1))
launch
seconds $(awk -v d="$delay" 'BEGIN { print 0.5 + d }')
tap /Canvas/Start/TapToGo
drag $pixels 0 20
seconds 10
dump
quit
SCRIPT
  "$binary" --headless --data-dir "$cell/data" --levels "$cell/levels.json" --script "$cell/script.txt" 2>/dev/null |
    grep '"dump"' | sed -E 's/.*"troops":([0-9]+|null).*/\1/;s/null/0/'
}

# Per lane the worst start delay: what a player who keeps to that lane can count on. "steered":
# the worst start delay of the best lane for each delay, what a player who picks the lane by
# where the obstacle is can count on.
printf '%-16s' "lane x"
for lane in $lanes; do printf '%8s' "$lane"; done
printf '%9s   (of %s; %s start delays: %s s)\n' "steered" "$troops" "$(wc -w <<<"$delays")" "$delays"
for kind in "$@"; do
  declare -A best=()
  printf '%-16s' "$kind"
  for lane in $lanes; do
    worst=""
    for delay in $delays; do
      n="$(run "$kind" "$lane" "$delay")"
      if [ -z "$worst" ] || [ "$n" -lt "$worst" ]; then worst="$n"; fi
      if [ -z "${best[$delay]:-}" ] || [ "$n" -gt "${best[$delay]}" ]; then best[$delay]="$n"; fi
    done
    printf '%8s' "$worst"
  done
  steered=""
  for delay in $delays; do
    if [ -z "$steered" ] || [ "${best[$delay]}" -lt "$steered" ]; then steered="${best[$delay]}"; fi
  done
  printf '%9s\n' "$steered"
  unset best
done
