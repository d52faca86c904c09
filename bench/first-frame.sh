#!/usr/bin/env bash
# first-frame.sh BIN [ARGS...]: seconds from the program's launch to its window's first shown
# frame (the first buffer swap), by a small preloaded library that notes the clock at the swap.
# Run it under a display (xvfb-run) and, for a figure that compares, on one core (taskset -c N).
# Runs 5 times and prints each, then the median.
set -eu
bin=$1; shift
dir=$(mktemp -d)
cat > "$dir/shim.c" <<'C'
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdio.h>
#include <stdlib.h>
#include <time.h>
static int shown;
void SDL_GL_SwapWindow(void* window) {
  static void (*real)(void*);
  if (!real) real = (void (*)(void*))dlsym(RTLD_NEXT, "SDL_GL_SwapWindow");
  real(window);
  if (!shown++) {
    struct timespec now;
    clock_gettime(CLOCK_REALTIME, &now);
    double t0 = atof(getenv("FIRST_FRAME_T0"));
    fprintf(stderr, "first-frame %.4f\n", (double)now.tv_sec + now.tv_nsec / 1e9 - t0);
    fflush(stderr);
  }
}
C
cc -shared -fPIC -O2 -o "$dir/shim.so" "$dir/shim.c" -ldl
runs=()
for i in 1 2 3 4 5; do
  data=$(mktemp -d)
  t=$(FIRST_FRAME_T0=$(date +%s.%N) LD_PRELOAD="$dir/shim.so" "$bin" --data-dir "$data" --frames 3 "$@" 2>&1 >/dev/null |
      sed -n 's/^first-frame //p' | head -1)
  rm -rf "$data"
  echo "run $i: $t s"
  runs+=("$t")
done
printf '%s\n' "${runs[@]}" | sort -n | sed -n 3p | sed 's/^/median: /;s/$/ s/'
rm -rf "$dir"
