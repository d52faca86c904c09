#pragma once
// The pose of a little person (see FigureRenderer): named flags set by game code and a pose
// clock that runs while the animator is enabled.
//
// Flags the figure understands: "isRunning", "isPunching", "isDancing" (none: standing).
// Any other name is kept and answered, so game code may set flags no pose reads yet.
// A disabled animator freezes the pose: the clock stops, the flags stay.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/scene/World.h"

namespace td {

class Animator : public Behaviour<Animator> {
 public:
  TD_COMPONENT(Animator)
  // [Limit: >= 0] pose cycles per second relative to the default pace.
  float speed = 1;

  void SetBool(std::string_view name, bool value) {
    for (auto& [key, v] : flags_)
      if (key == name) {
        v = value;
        return;
      }
    if (flags_.empty()) flags_.reserve(4);  // a figure's few flags in one allocation
    flags_.emplace_back(std::string(name), value);
  }
  bool GetBool(std::string_view name) const {
    for (const auto& [key, v] : flags_)
      if (key == name) return v;
    return false;
  }
  // Seconds of pose time; each animator starts at its own phase so a crowd never moves in step.
  float poseTime() const { return poseTime_; }

  void Awake() override;
  void Update() override;

 private:
  std::vector<std::pair<std::string, bool>> flags_;
  float poseTime_ = 0;
};

}  // namespace td
