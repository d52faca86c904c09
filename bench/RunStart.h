#pragma once
// For the benchmarks: time as one core gives it, one timed frame of the game's level scene,
// and the start of a run as a player makes it, by a drag up the screen that does not steer.
//
// Times are this thread's CPU time, not wall time: on a machine shared with other work, wall
// time counts the moments the thread waited for the core, CPU time only the work.

#include <time.h>

#include "app/Engine.h"

namespace td::bench {

inline constexpr float kFrame = 1.0f / 60.0f;

inline double CpuMs() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) * 1e-6;
}

// Milliseconds of CPU time `work` took.
template <class Work>
double CpuMsOf(Work&& work) {
  const double start = CpuMs();
  work();
  return CpuMs() - start;
}

inline double TimedFrame(Engine& engine) {
  return CpuMsOf([&] { engine.Frame(kFrame); });
}

inline void StartRun(Engine& engine) {
  Input& input = engine.input();
  input.PointerDown({360, 500});
  for (int i = 1; i <= 10; ++i) {
    input.PointerMove({360, 500 - 12.0f * static_cast<float>(i)});
    engine.Frame(kFrame);
  }
  input.PointerUp({360, 380});
}

}  // namespace td::bench
