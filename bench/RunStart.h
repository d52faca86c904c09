#pragma once
// For the benchmarks that run the game's level scene: one timed frame, and the start of a run
// as a player makes it, by a drag up the screen that does not steer.

#include <chrono>

#include "app/Engine.h"

namespace td::bench {

inline constexpr float kFrame = 1.0f / 60.0f;

// Milliseconds of wall time the frame took.
inline double TimedFrame(Engine& engine) {
  const auto start = std::chrono::steady_clock::now();
  engine.Frame(kFrame);
  return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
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
