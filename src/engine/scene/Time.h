#pragma once
// Frame time of the world. All waits and game timers run on scaled time; the frame time is
// measured in window mode (capped at 1/3 s) and exactly 1/60 s headless.

#include <cstdint>

namespace td {

class Time {
 public:
  static constexpr float kFixedDeltaTime = 0.02f;  // seconds per physics step
  static constexpr float kMaxFrameTime = 1.0f / 3.0f;

  // Scaled frame time in seconds; inside a physics step, the step (0.02 s scaled).
  float deltaTime() const { return inFixedStep_ ? kFixedDeltaTime : deltaTime_; }
  float unscaledDeltaTime() const { return unscaledDeltaTime_; }
  float fixedDeltaTime() const { return kFixedDeltaTime; }
  float timeScale() const { return timeScale_; }
  // [Limit: >= 0] 0 stops scaled time: waits in seconds and physics steps stop with it.
  void SetTimeScale(float scale) { timeScale_ = scale < 0 ? 0 : scale; }
  // Scaled seconds since the world started.
  double time() const { return time_; }
  double unscaledTime() const { return unscaledTime_; }
  uint64_t frameCount() const { return frameCount_; }

 private:
  friend class World;
  void Advance(float unscaledDt) {
    if (unscaledDt > kMaxFrameTime) unscaledDt = kMaxFrameTime;
    if (unscaledDt < 0) unscaledDt = 0;
    unscaledDeltaTime_ = unscaledDt;
    deltaTime_ = unscaledDt * timeScale_;
    time_ += deltaTime_;
    unscaledTime_ += unscaledDt;
    ++frameCount_;
  }

  float deltaTime_ = 0;
  float unscaledDeltaTime_ = 0;
  float timeScale_ = 1;
  double time_ = 0;
  double unscaledTime_ = 0;
  uint64_t frameCount_ = 0;
  bool inFixedStep_ = false;
};

}  // namespace td
