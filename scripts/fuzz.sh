#!/usr/bin/env bash
# Runs every fuzz target of BUILD_DIR (fuzz_*) for SECONDS each over its seed corpus in
# fuzz/corpus/NAME and its dictionary fuzz/NAME.dict when there is one. New inputs go to
# BUILD_DIR/corpus/NAME, never into the repository's seeds; a crash, leak, timeout or
# out-of-memory leaves its input in BUILD_DIR/artifacts/NAME/ and fails the run, naming the
# target.
#
# Usage: [FUZZ_JOBS=N] scripts/fuzz.sh BUILD_DIR SECONDS [NAME...]
# FUZZ_JOBS targets run at once (default 1); each still runs SECONDS on its own core.
set -uo pipefail
cd "$(dirname "$0")/.."
build=${1:?build folder}
seconds=${2:?seconds per target}
shift 2

# Per-input limits: a level table or a script is small text, a save a few pages.
declare -A max_len=([level_table]=32768 [remote_config]=65536 [scenario]=2048 [save]=65536 [replay_file]=16384)
export ASAN_OPTIONS=${ASAN_OPTIONS:-detect_leaks=1:allocator_may_return_null=1}
export UBSAN_OPTIONS=${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}
export SDL_AUDIODRIVER=dummy
# Readable stacks when a symbolizer is installed (clang 19 does not bring its own).
for symbolizer in /usr/lib/llvm-19/bin/llvm-symbolizer /usr/bin/llvm-symbolizer; do
  if [ -x "$symbolizer" ]; then export ASAN_SYMBOLIZER_PATH=${ASAN_SYMBOLIZER_PATH:-$symbolizer}; break; fi
done

names=("$@")
if [ ${#names[@]} -eq 0 ]; then
  for bin in "$build"/fuzz_*; do [ -x "$bin" ] && names+=("${bin##*/fuzz_}"); done
fi
[ ${#names[@]} -gt 0 ] || { echo "fuzz: no fuzz targets in $build" >&2; exit 1; }

# One target: its log and its input on a fault under BUILD_DIR; its exit code says whether it
# found anything.
fuzz_one() {
  local name=$1
  local bin="$build/fuzz_$name" work="$build/corpus/$name" artifacts="$build/artifacts/$name/"
  local log="$build/fuzz-$name.log"
  mkdir -p "$work" "$artifacts"
  local args=(-max_total_time="$seconds" -print_final_stats=1 -timeout=10 -rss_limit_mb=2048
              -malloc_limit_mb=1024 -max_len="${max_len[$name]:-8192}" -artifact_prefix="$artifacts")
  [ -f "fuzz/$name.dict" ] && args+=(-dict="fuzz/$name.dict")
  "$bin" "${args[@]}" "$work" "fuzz/corpus/$name" >"$log" 2>&1
}

# Reports on a target that has ended, from its log.
report() {
  local name=$1 rc=$2
  local log="$build/fuzz-$name.log" runs fault
  runs=$(sed -n 's/^stat::number_of_executed_units: *//p' "$log" | tail -1)
  if [ "$rc" -ne 0 ]; then
    fault=$(grep -m1 -oE "ERROR: (libFuzzer|AddressSanitizer|LeakSanitizer): [a-z-]+[^(]*|runtime error: .*" "$log" | head -1)
    echo "fuzz: $name FAILED after ${runs:-?} runs: ${fault:-exit code $rc}" >&2
    echo "fuzz: $name: input kept in $build/artifacts/$name/, log in $log" >&2
    failed+=("$name")
  else
    echo "fuzz: $name: ${runs:-?} runs, no findings"
  fi
}

# Each target's exit code goes to a file: `wait -n` does not report a job that ended before it
# was called, as a target that fails at once does.
collect() {
  local keep=() name
  for name in "${running[@]}"; do
    if [ -f "$build/fuzz-$name.rc" ]; then report "$name" "$(<"$build/fuzz-$name.rc")"; else keep+=("$name"); fi
  done
  running=("${keep[@]}")
}

jobs=${FUZZ_JOBS:-1}
failed=()
running=()
for name in "${names[@]}"; do
  while [ ${#running[@]} -ge "$jobs" ]; do
    wait -n 2>/dev/null || sleep 1
    collect
  done
  echo "fuzz: $name ($seconds s)"
  rm -f "$build/fuzz-$name.rc"
  (
    fuzz_one "$name"
    echo $? >"$build/fuzz-$name.rc"
  ) &
  running+=("$name")
done
while [ ${#running[@]} -gt 0 ]; do
  wait -n 2>/dev/null || sleep 1
  collect
done

if [ ${#failed[@]} -gt 0 ]; then
  echo "fuzz: failed: ${failed[*]}" >&2
  exit 1
fi
